// The --raw dump: every basic, hypervisor and extended leaf the processor
// reports, with the subleaves of the leaves that have them.
#pragma once

#include <string>
#include <vector>

#include "cpuid_source.h"

namespace cpureport {

struct DumpEntry {
    uint32_t leaf;
    uint32_t subleaf;
    Registers registers;
};

std::vector<DumpEntry> dump_cpuid(const CpuidSource &cpu);

// "CPUID 00000004.2: 1c004121 01c0003f 0000003f 00000000"
std::string format_dump_line(const DumpEntry &entry);

}  // namespace cpureport
