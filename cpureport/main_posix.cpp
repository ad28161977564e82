// cpureport on Linux and other POSIX systems: saved dumps only (--input),
// for the servers where collections of them are kept.
#include <csignal>
#include <string>
#include <vector>

#include "run.h"

int main(int argc, char **argv) {
    std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a failed write (exit 4), not a silent end
    return cpureport::run(std::vector<std::string>(argv + 1, argv + argc));
}
