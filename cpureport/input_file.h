// Reading a saved dump from disk, bounded in size.
#pragma once

#include <string>

namespace cpureport {

// Reads the whole file at `path` (UTF-8). Returns false with `error` set to
// one line, without the file name, when it is missing, unreadable or larger
// than a CPUID dump can be.
bool read_input_file(const std::string &path, std::string &text, std::string &error);

}  // namespace cpureport
