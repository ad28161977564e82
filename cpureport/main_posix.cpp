// cpureport on Linux: this machine, read with the CPUID instruction, or
// saved dumps (--input). What it runs is run.h's.
#include <csignal>
#include <string>
#include <vector>

#include "output.h"
#include "run.h"

int main(int argc, char **argv) {
    // A closed pipe is a failed write that cpureport sees, stops at and then
    // ends by the signal's default action (output_posix.cpp).
    std::signal(SIGPIPE, SIG_IGN);
    return cpureport::exit_status(cpureport::run(std::vector<std::string>(argv + 1, argv + argc)));
}
