#include "command_line.h"

namespace cpureport {

const char *const kUsage =
    "usage: cpureport [--json | --raw] [--no-clock]\n"
    "       cpureport --help | --version\n"
    "\n"
    "Reports the processor this program runs on, read through cpuprobe.dll\n"
    "(which must sit beside cpureport.exe).\n"
    "\n"
    "  --json       the report as one JSON object\n"
    "  --raw        every CPUID leaf and subleaf, one line each:\n"
    "               CPUID LLLLLLLL.S: EAX EBX ECX EDX (hex)\n"
    "  --no-clock   skip the one-second TSC rate measurement\n"
    "  --version    print cpuprobe.dll's version\n"
    "  --help       print this text\n";

bool parse_command_line(const std::vector<std::string> &args, Options &options, std::string &error) {
    bool output_chosen = false;
    for (const std::string &arg : args) {
        if (arg == "--help" || arg == "-h" || arg == "/?") {
            options.mode = Mode::help;
            return true;
        }
        if (arg == "--version") {
            options.mode = Mode::version;
        } else if (arg == "--no-clock") {
            options.measure_clock = false;
        } else if (arg == "--json" || arg == "--raw") {
            if (output_chosen) {
                error = "--json and --raw cannot be combined";
                return false;
            }
            output_chosen = true;
            if (options.mode != Mode::version) options.mode = arg == "--json" ? Mode::json : Mode::raw;
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    return true;
}

}  // namespace cpureport
