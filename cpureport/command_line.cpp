#include "command_line.h"

#include <optional>

namespace cpureport {

const char *const kUsage =
    "usage: cpureport [--json | --raw[=FORMAT] [--all-processors] | --leaves]\n"
    "                 [--no-clock] [--svg FILE]\n"
    "       cpureport --input FILE... [--json | --raw[=FORMAT] | --leaves] [--strict]\n"
    "                 [--svg FILE]\n"
    "       cpureport --help | --version\n"
    "\n"
#ifdef _WIN32
    "Reports the processor this program runs on, read through cpuprobe.dll\n"
    "(which must sit beside cpureport.exe), or the processors in saved CPUID dumps.\n"
#else
    "Reports the processor this program runs on, read on every logical processor\n"
    "with the CPUID instruction, or the processors in saved CPUID dumps.\n"
#endif
    "\n"
    "  --json            the report as JSON: one object per line (JSON Lines)\n"
    "  --raw             every CPUID leaf and subleaf, one line each:\n"
    "                    CPUID LLLLLLLL.S: EAX EBX ECX EDX (hex)\n"
    "  --raw=cpuid       the same in the raw format of the cpuid tool (cpuid -r),\n"
    "                    which cpuid -f reads; one machine only\n"
    "  --leaves          every leaf and subleaf of the first logical processor,\n"
    "                    each field named and valued, reserved bits that are set\n"
    "                    shown as such\n"
    "  --all-processors  with --raw: every logical processor, each in a section\n"
#ifdef _WIN32
    "                    headed [cpu N: group G, package P, core C]\n"
#else
    "                    headed [cpu N: group G, package P, die D, core C]\n"
#endif
    "  --no-clock        skip the one-second TSC rate measurement\n"
    "  --svg FILE        also draw each machine as an SVG picture: the first\n"
    "                    into FILE, the Nth into FILE with -N before its\n"
    "                    extension (m.svg, m-2.svg, ...)\n"
    "  --input FILE...   decode saved dumps: cpureport --raw output, the\n"
    "                    register-dump text of common CPU-info tools,\n"
    "                    libcpuid's or cpuid -r's raw format, hwloc-gather-cpuid\n"
    "                    files or libvirt's <cpudata> (- is standard input;\n"
    "                    a folder is hwloc-gather-cpuid's dump of one machine,\n"
    "                    or else the files under it; arguments after -- are\n"
    "                    files; --input=FILE works too)\n"
    "  --strict          with --input: refuse a file with anything to warn about\n"
#ifdef _WIN32
    "  --version         print cpureport's and cpuprobe.dll's versions\n"
#else
    "  --version         print cpureport's version\n"
#endif
    "  --help            print this text\n"
    "\n"
    "Warnings about what a dump holds that cannot be used go to stderr and leave\n"
    "the exit status alone.\n"
#ifdef _WIN32
    "Exit status: 0 success, 1 cpuprobe.dll unusable, 2 usage error,\n"
#else
    "Exit status: 0 success, 2 usage error,\n"
#endif
    "3 some input files could not be read, 4 the output could not be written.\n";

namespace {

// "--raw=cpuid": the option and its value; a plain "--raw" has none.
void split_value(const std::string &arg, std::string &option, std::optional<std::string> &value) {
    const std::size_t equals = arg.find('=');
    if (arg.rfind("--", 0) != 0 || equals == std::string::npos) {
        option = arg;
        value.reset();
        return;
    }
    option = arg.substr(0, equals);
    value = arg.substr(equals + 1);
}

}  // namespace

bool parse_command_line(const std::vector<std::string> &args, Options &options, std::string &error) {
    options = {};
    bool json = false, raw = false, leaves = false, no_clock = false, input = false, only_files = false;
    bool svg_next = false, svg = false;  // --svg given; its file is the next argument
    for (const std::string &arg : args) {
        if (svg_next) {
            svg_next = false;
            if (arg.empty() || (arg[0] == '-' && arg != "-")) {
                error = "--svg needs a file name";
                return false;
            }
            options.svg = arg;
            continue;
        }
        if (only_files || (input && (arg.empty() || arg[0] != '-' || arg == "-"))) {
            options.inputs.push_back(arg);
            continue;
        }
        std::string option;
        std::optional<std::string> value;
        split_value(arg, option, value);
        if (value && option != "--input" && option != "--raw" && option != "--svg") {
            const bool known = option == "--help" || option == "--version" || option == "--json" ||
                               option == "--leaves" || option == "--no-clock" || option == "--all-processors" ||
                               option == "--strict";
            error = known ? "option '" + option + "' takes no value" : "unknown option '" + arg + "'";
            return false;
        }
        if (option == "--") {
            only_files = true;
        } else if (option == "--help" || option == "-h" || option == "/?") {
            options.help = true;
        } else if (option == "--version") {
            options.version = true;
        } else if (option == "--json") {
            json = true;
        } else if (option == "--raw") {
            raw = true;
            if (value && *value == "cpuid") {
                options.raw_format = RawFormat::cpuid;
            } else if (value && *value != "cpureport") {
                error = "unknown --raw format '" + *value + "' (cpureport or cpuid)";
                return false;
            }
        } else if (option == "--leaves") {
            leaves = true;
        } else if (option == "--svg") {
            if (svg) {
                error = "--svg is given twice";
                return false;
            }
            svg = true;
            if (value && value->empty()) {
                error = "--svg= needs a file name";
                return false;
            }
            if (value) {
                options.svg = *value;
            } else {
                svg_next = true;
            }
        } else if (option == "--no-clock") {
            no_clock = true;
        } else if (option == "--all-processors") {
            options.all_processors = true;
        } else if (option == "--strict") {
            options.strict = true;
        } else if (option == "--input") {
            input = true;
            if (value && value->empty()) {
                error = "--input= needs a file name";
                return false;
            }
            if (value) options.inputs.push_back(*value);
        } else if (!arg.empty() && arg[0] == '-') {
            error = "unknown option '" + arg + "'";
            return false;
        } else {
            error = "unexpected argument '" + arg + "' (saved dumps are given with --input)";
            return false;
        }
    }
    if (svg_next) {
        error = "--svg needs a file name";
    } else if (svg && options.svg == "-") {
        error = "--svg writes a file; standard output carries the report";
    } else if (svg && (raw || leaves)) {
        error = std::string("--svg and ") + (raw ? "--raw" : "--leaves") + " cannot be combined";
    } else if (only_files && !input) {
        error = "file names after -- need --input";
    } else if (json && raw) {
        error = "--json and --raw cannot be combined";
    } else if (leaves && (json || raw)) {
        error = std::string("--leaves and ") + (json ? "--json" : "--raw") + " cannot be combined";
    } else if (input && options.inputs.empty()) {
        error = "--input needs at least one file";
    } else if (input && options.all_processors) {
        error = "--all-processors reads the live processors; it cannot be combined with --input";
    } else if (options.strict && !input) {
        error = "--strict applies to the files of --input";
    } else if (options.all_processors && !raw) {
        error = "--all-processors goes with --raw (the report always reads every logical processor)";
    } else if (options.version && (json || raw || leaves || no_clock || input || options.strict || svg)) {
        error = "--version takes no other options";
    } else if (options.raw_format == RawFormat::cpuid && options.inputs.size() > 1) {
        error = "--raw=cpuid writes one machine, as cpuid -f reads it: give one input";
    }
    if (!error.empty()) return false;
    options.output = json ? Output::json : raw ? Output::raw : leaves ? Output::leaves : Output::text;
    options.clock = !no_clock && !raw && !leaves && !input;
    return true;
}

}  // namespace cpureport
