// Reading the live machine: each logical processor's CPUID answers, taken
// with the calling thread pinned to it, and where the operating system says
// each one sits.
#pragma once

#include <optional>

#include "cpuprobe.h"
#include "dump/machine_dump.h"
#include "topology/machine_topology.h"

namespace cpuprobe::loader {

struct LiveMachine {
    decode::MachineDump dump;              // one section per processor read, numbered as the OS numbers it
    std::optional<decode::Placements> os;  // the OS's placement of the same processors, in the same order
    unsigned unreadable = 0;               // processors the thread could not be moved to (process affinity)
};

// Every active logical processor in every processor group, in the OS's
// order. The calling thread's affinity is restored before it returns.
LiveMachine read_every_processor(CPUPROBE_CPUID_FN cpuid);

// Only the processor the calling thread runs on, held there while it is read.
LiveMachine read_this_processor(CPUPROBE_CPUID_FN cpuid);

}  // namespace cpuprobe::loader
