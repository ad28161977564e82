// cpureport on Linux: this machine, read with the CPUID instruction, or
// saved dumps (--input). What it runs is run.h's.
#include <csignal>
#include <string>
#include <vector>

#include "run.h"

int main(int argc, char **argv) {
    std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a failed write (exit 4), not a silent end
    return cpureport::run(std::vector<std::string>(argv + 1, argv + argc));
}
