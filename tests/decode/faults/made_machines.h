// Machines made in code for the fault tests, section by section, and dumps
// written as text read the way cpureport --input reads them.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "model/cpu_info.h"
#include "model/machine.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {

// One section per processor, numbered from 0; `answers(i)` gives the i-th
// one's answers. Leaves they leave out up to their basic and extended
// maximum are given as zeros, as a processor answers leaves it does not
// use, so that only the subleaves a case leaves out are missing.
cpuprobe::Machine machine_of(unsigned processors, const std::function<std::vector<Answer>(unsigned)> &answers);

// A machine decoded as cpureport decodes a dump.
cpuprobe::CpuInfo decoded(const cpuprobe::Machine &machine);

// `text` read as one machine's dump and decoded; a text that does not read
// fails the calling test.
cpuprobe::CpuInfo decoded(std::string_view text);

// The one warning of `info` that holds every one of `parts`, or "" when
// none does (or several do).
std::string warning_with(const cpuprobe::CpuInfo &info, std::initializer_list<std::string_view> parts);

// Every warning, one per line, for failure messages.
std::string all_warnings(const cpuprobe::CpuInfo &info);

// Leaf 1 with the APIC ID in EBX[31:24] beside the rest of EBX.
inline Answer leaf1(uint32_t eax, uint32_t apic_id, uint32_t ebx_low, uint32_t ecx, uint32_t edx) {
    return {1, 0, {eax, apic_id << 24 | (ebx_low & 0xFFFFFFu), ecx, edx}};
}

}  // namespace cpuprobe_test
