// How many packages, cores and logical processors there are.
#pragma once

#include <optional>
#include <vector>

#include "cpu_info.h"
#include "cpuid_view.h"

namespace cpuprobe::decode {

// Where the operating system places one logical processor: which package
// and which core, as indices of its own numbering. Live only: a dump
// carries no such record.
struct OsProcessor {
    unsigned package = 0;
    unsigned core = 0;  // unique across the machine, not within the package
};

// One entry per logical processor, in the order of the MachineDump's
// sections. APIC IDs under a hypervisor can be scattered or repeated; the
// operating system's placement is what counts live.
struct OsTopology {
    std::vector<OsProcessor> processors;
};

// Logical processors in one package as the processor's own leaves say.
std::optional<unsigned> logical_processors_per_package(const CpuidView &cpu);

}  // namespace cpuprobe::decode
