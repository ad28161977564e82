// Windows' own text for an error code, on one line.
#pragma once

#include <string>

namespace cpuprobe::win32 {

// "<text> (error N)". System texts may hold inserts such as "%1" (the file
// the error concerns): `subject` fills %1, and other inserts are dropped, so
// no placeholder reaches the user.
std::string system_message(unsigned long code, const std::string &subject);

// The text with %1 replaced by `subject` and other %N inserts removed.
std::string fill_inserts(const std::string &text, const std::string &subject);

}  // namespace cpuprobe::win32
