// The machine's layout: how many packages, cores and logical processors it
// has and on what basis, where each logical processor sits when that is
// known, and which read processor speaks for one out of reach.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "decode/machine/processor_report.h"
#include "decode/topology/machine_topology.h"
#include "model/machine.h"

namespace cpuprobe::decode {

// One logical processor the source lists: read, or listed by the operating
// system but out of the process's reach; with the source's number for it
// and, live, the operating system's placement.
struct Listed {
    const CpuidView *cpu = nullptr;  // null: not read
    unsigned number = 0;
    std::optional<Placement> placement;
    // A dump's processor whose every answer is an earlier one's (its index):
    // the tool that wrote the dump did not run there.
    std::optional<std::size_t> repeats;
};

struct Layout {
    MachineCounts counts;
    std::optional<Placements> placement;  // one per listed processor
    bool apic_ids_usable = false;         // the APIC IDs follow the placement, so blocks of IDs are copies
    // Why a dump's counts fell back to what its first processor declares,
    // where the dump itself shows why: processors it lists but does not
    // hold, or APIC IDs that repeat. Empty otherwise.
    std::optional<std::string> warning;
};

// The operating system's placement wins when it placed every processor it
// lists, read or not (a live run, or its dump read back): the whole machine,
// whatever this process's affinity. Else the APIC IDs, when the dump holds
// every logical processor its machine had. Else what the first processor
// read declares of its package, or the most it can hold. `reports` holds
// one entry per listed processor, those of the read ones filled in.
Layout machine_layout(const std::vector<Listed> &listed, const std::vector<ProcessorReport> &reports,
                      std::size_t first_read);

// Which read processor speaks for each listed one: itself when read. For one
// out of reach, the read processor on its core (the core's caches and kind
// are the same); on a part whose cores are all alike, any read processor,
// one in its package first. Empty where none can: a hybrid part's core that
// no read processor shares.
std::vector<std::optional<std::size_t>> speakers(const std::vector<Listed> &listed,
                                                 const std::optional<Placements> &placement, bool hybrid);

}  // namespace cpuprobe::decode
