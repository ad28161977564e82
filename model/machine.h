// A machine's CPUID answers as read from the live processors or from a
// file: one entry per logical processor, with the operating system's
// placement of each where it gave one. What every part passes around: the
// live readers and the dump readers make it, the decoder reads it.
#pragma once

#include <optional>
#include <vector>

#include "model/recorded_cpuid.h"

namespace cpuprobe {

// Where a logical processor sits: its processor group, package and core.
// Recorded, as the operating system numbers them (core numbers unique across
// the machine, not within the package); derived by the topology decoders,
// numbered from 0 in order of first appearance.
struct Placement {
    unsigned group = 0;
    unsigned package = 0;
    unsigned core = 0;
};

struct LogicalProcessor {
    RecordedCpuid cpuid;                 // empty: the operating system lists it, but it was not read
    unsigned number = 0;                 // the source's number for it: 3 for "[cpu 3]" or "Logical CPU #3"
    std::optional<Placement> placement;  // as the operating system gave it: live, and our own dumps of live runs
};

// One entry per logical processor read, and, live (and in our own dumps of
// live runs), one for each the operating system lists but the process
// could not reach.
struct Machine {
    std::vector<LogicalProcessor> processors;
};

}  // namespace cpuprobe
