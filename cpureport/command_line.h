// cpureport's options.
#pragma once

#include <string>
#include <vector>

namespace cpureport {

enum class Mode { report, json, raw, help, version };

struct Options {
    Mode mode = Mode::report;
    bool measure_clock = true;
};

// Returns false with `error` set for an unknown option or a clash.
bool parse_command_line(const std::vector<std::string> &args, Options &options, std::string &error);

extern const char *const kUsage;

}  // namespace cpureport
