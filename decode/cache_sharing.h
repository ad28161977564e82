// How many logical processors share each cache, and how many copies a
// package holds: from the placement of every logical processor where it is
// known (live, or a complete dump), else from what one processor's CPUID
// says of its core and package.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "cache_report.h"
#include "processor_topology.h"
#include "topology.h"

namespace cpuprobe::decode {

// What one logical processor says of where it sits and which caches it sees.
struct ProcessorReport {
    ProcessorTopology topology;
    std::vector<CacheReport> caches;
};

// One physical copy of a cache: package, level, type, and how it was
// told apart (a block of APIC IDs of some width, a core, a package) with
// the block's number.
using CopyKey = std::tuple<unsigned, unsigned, unsigned, unsigned, uint64_t>;

// A cache as some logical processors see it, with the copies it stands for
// when they are known.
struct CacheEntry {
    Cache cache;
    std::optional<std::set<CopyKey>> copies;
};

class CacheSharingCounter {
public:
    // `placement`: where each section sits, if known. `apic_ids_usable`: the
    // APIC IDs follow that placement, so blocks of IDs are copies.
    CacheSharingCounter(const std::vector<ProcessorReport> &sections, const std::optional<Placements> &placement,
                        bool apic_ids_usable);

    // One entry per kind of cache the given sections see, by level and type,
    // sharers counted over every section of the machine, copies in the first
    // package.
    std::vector<CacheEntry> entries(const std::vector<std::size_t> &members) const;

private:
    struct Estimate {
        std::optional<unsigned> shared_by, instances;
    };
    std::optional<CopyKey> copy_of(std::size_t section, const CacheReport &report) const;
    Estimate estimate(std::size_t section, const CacheReport &report) const;
    std::optional<unsigned> threads_in_core(std::size_t section) const;
    std::optional<unsigned> logical_in_package(std::size_t section) const;
    std::optional<unsigned> cores_in_package(std::size_t section) const;

    const std::vector<ProcessorReport> &sections_;
    const std::optional<Placements> &placement_;
    bool apic_ids_usable_;
};

}  // namespace cpuprobe::decode
