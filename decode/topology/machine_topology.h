// Where each logical processor of a machine sits: which package, which core.
// Live, the operating system says so; in a dump, the APIC IDs do when the
// dump holds every logical processor of its packages.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "dump/machine_dump.h"
#include "topology/processor_topology.h"

namespace cpuprobe::decode {

// One entry per logical processor, in the order of the MachineDump's
// processors. APIC IDs under a hypervisor can be scattered or repeated; the
// operating system's placement is what counts live.
using Placements = std::vector<Placement>;

// The operating system's placement by its own numbering, renumbered from 0 in
// order of first appearance; empty unless it has one entry per processor.
std::optional<Placements> os_placement(const Placements &os, std::size_t processors);

// The placement the APIC IDs show, numbered from 0 in order of first
// appearance, when the processors look like every logical processor of whole
// packages: distinct IDs, and each package holding as many as its CPUID says
// (exactly, where CPUID gives a count; more than half its ID space, where it
// gives only a maximum). Empty otherwise.
std::optional<Placements> apic_placement(const std::vector<ProcessorTopology> &processors);

// Whether the APIC IDs group the processors as `placement` does, so that
// they can also tell which logical processors share a cache.
bool apic_ids_follow(const std::vector<ProcessorTopology> &processors, const Placements &placement);

// Counts per package; each empty unless every package has the same.
struct PackageCounts {
    unsigned packages = 0;
    std::optional<unsigned> cores, logical_processors;
};
PackageCounts count_packages(const Placements &placement);

}  // namespace cpuprobe::decode
