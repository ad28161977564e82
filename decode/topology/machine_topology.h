// Where each logical processor of a machine sits, which package, which core,
// and what that makes of the machine's counts. The operating system says so
// when it placed every processor; the APIC IDs do when a dump holds every
// logical processor its machine had; else one processor's leaves tell what
// they declare of its package, or the most it can hold.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "decode/topology/processor_topology.h"
#include "model/machine.h"
#include "model/topology_basis.h"

namespace cpuprobe::decode {

// One entry per logical processor, in the order of the Machine's
// processors. APIC IDs under a hypervisor can be scattered or repeated; the
// operating system's placement is what counts live.
using Placements = std::vector<Placement>;

// What each logical processor's leaves say of where it sits, in the same
// order; each held by whoever decoded it.
using Topologies = std::vector<const ProcessorTopology *>;

// The operating system's placement by its own numbering, renumbered from 0 in
// order of first appearance; empty unless it has one entry per processor.
std::optional<Placements> renumber_placement(const Placements &os, std::size_t processors);

// A dump's processors as their APIC IDs place them, numbered from 0 in order
// of first appearance. `cores_known` is false where the IDs do not tell
// cores from threads (an unknown vendor without leaf 0xB): then each
// processor's `core` is its own and says nothing.
struct ApicPlacement {
    Placements placement;
    bool cores_known = true;
};

// Whether a dump holds every logical processor its machine had, and if so
// where each sits; empty otherwise. `numbers` are the dump's own numbers for
// its sections (LogicalProcessor::number). The rule and why: machine_topology.cpp.
std::optional<ApicPlacement> apic_placement(const Topologies &processors, const std::vector<unsigned> &numbers);

// Whether the APIC IDs group the processors as `placement` does, so that
// they can also tell which logical processors share a cache.
bool apic_ids_follow(const Topologies &processors, const Placements &placement);

// A machine's counts and where they come from; a count no source tells is
// empty, and `basis` is empty when none is known.
struct MachineCounts {
    std::optional<TopologyBasis> basis;
    std::optional<unsigned> packages;                   // only from the os or apic_ids basis
    std::optional<unsigned> cores, logical_processors;  // per package
};

// Counts per package from a placement; cores and logical processors each
// empty unless every package has the same.
MachineCounts count_packages(const Placements &placement, TopologyBasis basis);

// What one processor's leaves tell of its package: the counts they declare,
// else on parts without leaf 0xB the maximum numbers of IDs.
MachineCounts processor_counts(const ProcessorTopology &processor);

}  // namespace cpuprobe::decode
