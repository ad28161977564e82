// Where cpureport writes, and what it does when that fails: each report is
// pushed out as soon as it is made, so a failed write is seen at once and
// stops the run. A full disk or a broken device is a failure, said on
// stderr, with exit status 4; a pipe whose reader has gone (`| head -1`)
// ends the run quietly, as it ends any filter: main turns it into the
// platform's way (output_posix.cpp, output_windows.cpp).
#pragma once

#include <string>
#include <string_view>

namespace cpureport {

constexpr int kExitLibraryUnusable = 1;
constexpr int kExitUsage = 2;
constexpr int kExitSomeInputsFailed = 3;
constexpr int kExitCannotWrite = 4;

// Writes `text` to standard output and pushes it out. False when it could
// not be written, after saying so once on stderr unless the reader has
// gone: the caller stops.
bool write_output(std::string_view text);

// Whether a write failed because standard output's reader has gone.
bool output_reader_gone();

// Whether `error_number` (errno after the failed write, beside the system's
// own last error) is a pipe without a reader: the platform's file says.
bool is_closed_pipe(int error_number);

// The exit status of a run that ended with `status`: where the reader of
// standard output has gone, the platform's quiet end (POSIX: the default
// action of SIGPIPE, as every filter ends; Windows, which has no such
// signal: 0, for nothing went wrong on cpureport's side).
int exit_status(int status);

// "cpureport: <message>" on stderr.
void complain(const std::string &message);

}  // namespace cpureport
