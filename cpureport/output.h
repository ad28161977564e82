// Where cpureport writes, and what it does when that fails: each report is
// pushed out as soon as it is made, so a failed write (a full disk, a pipe
// closed by `head`) is seen at once and stops the run with exit status 4.
#pragma once

#include <string>
#include <string_view>

namespace cpureport {

constexpr int kExitLibraryUnusable = 1;
constexpr int kExitUsage = 2;
constexpr int kExitSomeInputsFailed = 3;
constexpr int kExitCannotWrite = 4;

// Writes `text` to standard output and pushes it out. False when it could
// not be written, after saying so once on stderr: the caller stops.
bool write_output(std::string_view text);

// "cpureport: <message>" on stderr.
void complain(const std::string &message);

}  // namespace cpureport
