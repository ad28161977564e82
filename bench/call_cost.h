// TSC ticks per call of an export through its pointer, against the same
// instruction inline, measured in interleaved batches.
#pragma once

#include "cpuprobe.h"
#include "stats.h"

namespace bench {

struct CallCost {
    Summary via_dll;  // ticks per call
    Summary inline_;  // ticks per instruction
    Summary ratio;    // per batch pair: via_dll / inline
};

CallCost measure_rdtsc_cost(CPUPROBE_RDTSC_FN rdtsc);
CallCost measure_cpuid_cost(CPUPROBE_CPUID_FN cpuid, uint32_t leaf);

}  // namespace bench
