// A closed pipe, the POSIX way: main ignores SIGPIPE, so that a write to a
// pipe without a reader fails with EPIPE where cpureport sees it, and ends
// the run, once it has stopped, by the signal's default action: killed by
// SIGPIPE, with nothing said, as `cat` or `grep` end in `| head -1` (a shell
// shows status 141, and `set -o pipefail` sees the pipeline's end alike).
#include <signal.h>

#include <cerrno>
#include <csignal>

#include "output.h"

namespace cpureport {

bool is_closed_pipe(int error_number) { return error_number == EPIPE; }

int exit_status(int status) {
    if (!output_reader_gone()) return status;
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
    raise(SIGPIPE);
    return status;  // not reached: the default action ends the process
}

}  // namespace cpureport
