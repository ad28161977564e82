// Where each logical processor of a machine sits: which package, which core.
// Live, the operating system says so; in a dump, the APIC IDs do when the
// dump holds every logical processor of its packages.
#pragma once

#include <optional>
#include <vector>

#include "processor_topology.h"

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

// One section's place: package and core numbered from 0 in order of first
// appearance, core numbers unique across the machine.
struct Placement {
    unsigned package = 0;
    unsigned core = 0;
};
using Placements = std::vector<Placement>;

// The operating system's placement, renumbered; empty unless it has one
// entry per section.
std::optional<Placements> os_placement(const OsTopology &os, std::size_t sections);

// The placement the APIC IDs show, when the sections look like every logical
// processor of whole packages: distinct IDs, and each package holding as many
// as its CPUID says (exactly, where CPUID gives a count; more than half its
// ID space, where it gives only a maximum). Empty otherwise.
std::optional<Placements> apic_placement(const std::vector<ProcessorTopology> &sections);

// Whether the APIC IDs group the sections as `placement` does, so that they
// can also tell which logical processors share a cache.
bool apic_ids_follow(const std::vector<ProcessorTopology> &sections, const Placements &placement);

// Counts per package; each empty unless every package has the same.
struct PackageCounts {
    unsigned packages = 0;
    std::optional<unsigned> cores, logical_processors;
};
PackageCounts count_packages(const Placements &placement);

}  // namespace cpuprobe::decode
