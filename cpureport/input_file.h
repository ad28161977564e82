// Reading a saved dump from disk, bounded in size.
#pragma once

#include <string>

namespace cpureport {

// Reads the file at `path` (UTF-8), at most one byte past the largest dump
// read_dump accepts, so that a huge file costs no more than that. Returns
// false with `error` set to one line, without the file name, when it is
// missing or unreadable.
bool read_input_file(const std::string &path, std::string &text, std::string &error);

}  // namespace cpureport
