#include "dump/writer.h"

#include <cstdio>

namespace cpuprobe::decode {

std::string format_leaf_line(const LeafAnswer &a) {
    char line[80];
    std::snprintf(line, sizeof(line), "CPUID %08x.%x: %08x %08x %08x %08x", a.leaf, a.subleaf, a.registers.eax,
                  a.registers.ebx, a.registers.ecx, a.registers.edx);
    return line;
}

std::string format_section_line(unsigned cpu) { return "[cpu " + std::to_string(cpu) + "]"; }

}  // namespace cpuprobe::decode
