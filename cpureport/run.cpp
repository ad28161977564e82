#include "run.h"

#include <cstdio>

#include "command_line.h"
#include "input_report.h"
#include "inputs.h"
#include "live_report.h"
#include "output.h"

namespace cpureport {

int run(const std::vector<std::string> &args) {
    Options options;
    std::string error;
    if (!parse_command_line(args, options, error)) {
        complain(error);
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    if (options.help) return write_output(kUsage) ? 0 : kExitCannotWrite;
    if (options.version) {
        if (!write_output(std::string("cpureport ") + CPUPROBE_VERSION + "\n")) return kExitCannotWrite;
        return report_library_version();
    }
    if (!options.inputs.empty()) return report_inputs(options, expand_inputs(options.inputs));
    return report_live(options);
}

}  // namespace cpureport
