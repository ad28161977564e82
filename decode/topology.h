// How many packages, cores and logical processors there are.
#pragma once

#include <optional>

#include "cpu_info.h"
#include "cpuid_view.h"

namespace cpuprobe::decode {

// What the operating system reports, counted over the whole machine. Live
// only: a dump carries no such record.
struct OsTopology {
    unsigned packages = 0;
    unsigned cores = 0;
    unsigned logical_processors = 0;
};

// Logical processors in one package as the processor's own leaves say.
std::optional<unsigned> logical_processors_per_package(const CpuidView &cpu);

}  // namespace cpuprobe::decode
