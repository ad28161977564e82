/*
 * Writes each processor that has answers as a "CPU N:" header, or a lone "CPU:", followed by one
 * padded hex line per (leaf, subleaf) answer in the order cpuid.answers() yields them.
 */
#include "dumps/cpuid_tool_writer.h"

#include <cstdio>

namespace cpuprobe::dumps {

std::string format_cpuid_tool_machine(const Machine &machine) {
    const auto &processors = machine.processors;
    // The short header is used only for exactly one processor numbered 0 with no placement; any
    // other machine numbers each header.
    const bool one = processors.size() == 1 && processors[0].number == 0 && !processors[0].placement;
    std::string text;
    for (const LogicalProcessor &p : processors) {
        if (p.cpuid.empty()) continue;
        text += one ? std::string("CPU:\n") : "CPU " + std::to_string(p.number) + ":\n";
        for (const auto &[key, r] : p.cpuid.answers()) {
            // Even with an eight-digit subleaf (%02x is only a minimum width), a line is 86
            // characters plus its terminator, so 96 bytes always hold it.
            char line[96];
            std::snprintf(line, sizeof(line), "   0x%08x 0x%02x: eax=0x%08x ebx=0x%08x ecx=0x%08x edx=0x%08x\n",
                          key.first, key.second, r.eax, r.ebx, r.ecx, r.edx);
            text += line;
        }
    }
    return text;
}

}  // namespace cpuprobe::dumps
