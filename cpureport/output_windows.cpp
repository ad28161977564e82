// A closed pipe, the Windows way: there is no SIGPIPE; a write to a pipe
// whose reader has gone fails with ERROR_NO_DATA ("the pipe is being
// closed"), ERROR_BROKEN_PIPE or (under Wine) ERROR_PIPE_NOT_CONNECTED,
// which the C runtime reports as EPIPE or EINVAL. The run then ends with nothing said and status 0: the reader took
// what it wanted, and nothing went wrong on cpureport's side.
#include <windows.h>

#include <cerrno>

#include "output.h"

namespace cpureport {

bool is_closed_pipe(int error_number) {
    const DWORD code = GetLastError();
    return error_number == EPIPE || code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE ||
           code == ERROR_PIPE_NOT_CONNECTED;
}

int exit_status(int status) { return output_reader_gone() ? 0 : status; }

}  // namespace cpureport
