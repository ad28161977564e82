// A machine's CPUID answers as read from the live processors or from a
// file: one entry per logical processor, with the operating system's
// placement of each where it gave one. What every part passes around: the
// live readers and the dump readers make it, the decoder reads it.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "model/recorded_cpuid.h"

namespace cpuprobe {

// Where a logical processor sits: its processor group, package and core,
// and on Linux its die. Recorded, as the operating system numbers them
// (Windows: core numbers unique across the machine; Linux: the kernel's
// physical_package_id, die_id and core_id, a core unique within its
// package); derived by the topology decoders, numbered from 0 in order of
// first appearance.
struct Placement {
    Placement() = default;
    // Where a system gives no die, as Windows does not: {group, package, core}.
    Placement(unsigned g, unsigned p, unsigned c, std::optional<unsigned> d = std::nullopt)
        : group(g), package(p), core(c), die(d) {}

    unsigned group = 0;
    unsigned package = 0;
    unsigned core = 0;
    std::optional<unsigned> die;  // Linux's die_id; empty where the system does not say (Windows)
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
    Machine() = default;
    // What every dump format but ours holds: processors, none of them offline.
    Machine(std::vector<LogicalProcessor> read) : processors(std::move(read)) {}

    std::vector<LogicalProcessor> processors;
    // The numbers of the logical processors the operating system has but has
    // switched off (Linux: present, not online), in order. They run nothing
    // and are in no count; the reports name them.
    std::vector<unsigned> offline;
};

}  // namespace cpuprobe
