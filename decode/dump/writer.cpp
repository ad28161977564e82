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

std::string format_section_line(const ProcessorDump &processor) {
    if (!processor.placement) return format_section_line(processor.number);
    const Placement &p = *processor.placement;
    return "[cpu " + std::to_string(processor.number) + ": group " + std::to_string(p.group) + ", package " +
           std::to_string(p.package) + ", core " + std::to_string(p.core) + "]";
}

std::string format_machine_line(const std::string &name) {
    std::string line = "# machine: ";
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        line += u < 0x20 || u == 0x7F ? '?' : c;
    }
    return line;
}

std::string format_machine(const MachineDump &machine) {
    const auto &processors = machine.processors;
    const bool headers =
        processors.size() > 1 || (processors.size() == 1 && (processors[0].number != 0 || processors[0].placement));
    std::string text;
    for (const ProcessorDump &p : processors) {
        if (headers) text += format_section_line(p) + "\n";
        if (p.cpuid.empty()) text += "# not read: the operating system lists it, the process could not run there\n";
        for (const auto &[key, registers] : p.cpuid.answers()) {
            text += format_leaf_line({key.first, key.second, registers}) + "\n";
        }
    }
    return text;
}

}  // namespace cpuprobe::decode
