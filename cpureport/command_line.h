// cpureport's options.
#pragma once

#include <string>
#include <vector>

namespace cpureport {

enum class Output { text, json, raw, leaves };

// --raw's formats: cpureport's own (dumps/writer.h), or the raw output of
// Todd Allen's cpuid tool (cpuid -r; dumps/cpuid_tool_writer.h), which
// that tool reads back with cpuid -f.
enum class RawFormat { cpureport, cpuid };

struct Options {
    bool help = false;
    bool version = false;
    Output output = Output::text;
    RawFormat raw_format = RawFormat::cpureport;  // --raw=FORMAT
    bool clock = true;                // measure the TSC rate (not with --no-clock, --raw, --leaves or --input)
    bool all_processors = false;      // --raw: a section for every logical processor
    bool strict = false;              // --input: a file with anything to warn about is refused
    std::string svg;                  // --svg FILE: each machine's picture (svg_files.h); empty without
    std::vector<std::string> inputs;  // --input: saved dumps instead of the live processor (UTF-8 paths; "-" is stdin)
};

// Reads the whole command line before deciding anything, so the order of the
// arguments never changes the outcome: any fault (an unknown option, a
// clash, a missing file name) is reported even next to --help. "--input=FILE"
// is "--input FILE", "--svg=FILE" is "--svg FILE", and "--raw=FORMAT"
// chooses --raw's format; no other option takes a value. Returns false with `error` set to one line.
bool parse_command_line(const std::vector<std::string> &args, Options &options, std::string &error);

extern const char *const kUsage;

}  // namespace cpureport
