#include "raw_dump.h"

#include "dumps/cpuid_tool_writer.h"
#include "dumps/writer.h"

namespace cpureport {

std::string raw_dump(const cpuprobe::Machine &machine, RawFormat format) {
    return format == RawFormat::cpuid ? cpuprobe::dumps::format_cpuid_tool_machine(machine)
                                      : cpuprobe::dumps::format_machine(machine);
}

}  // namespace cpureport
