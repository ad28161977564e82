// How many logical processors share each cache, and how many copies a
// package holds: from the placement of every logical processor where it is
// known (live, or a complete dump), else from what one processor's CPUID
// says of its core and package.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "decode/caches/cache_report.h"
#include "decode/machine/processor_report.h"
#include "decode/topology/machine_topology.h"

namespace cpuprobe::decode {

class CacheSharingCounter {
public:
    // `placement`: where each processor sits, if known. `apic_ids_usable`: the
    // APIC IDs follow that placement, so blocks of IDs are copies.
    CacheSharingCounter(const std::vector<ProcessorReport> &processors, const std::optional<Placements> &placement,
                        bool apic_ids_usable);

    // The caches that some groups of processors see (indices into the
    // processors), sorted by level and type: one entry per kind of cache
    // each group sees, sharers counted over every processor of the machine,
    // copies in the first package. A kind that several groups see through
    // some of the same copies (the L3 of a hybrid part's core types) is
    // listed once, each copy counted once. `served`, where given, gets for
    // each cache the indices of the groups that see it, ascending.
    std::vector<Cache> caches(const std::vector<std::vector<std::size_t>> &groups,
                              std::vector<std::vector<std::size_t>> *served = nullptr) const;

private:
    // One physical copy of a cache, and how it was told apart.
    struct Copy {
        enum class By { core, package, id_block, node };
        unsigned package = 0;
        unsigned level = 0;
        CacheType type = CacheType::unified;
        By by = By::core;
        unsigned block_bits = 0;  // By::id_block: the width of the block of APIC IDs
        uint64_t number = 0;      // the core's number, the block's (the APIC ID without its low bits), or the node's
        bool operator<(const Copy &o) const;
        bool operator==(const Copy &o) const { return !(*this < o) && !(o < *this); }
    };
    struct Estimate {
        std::optional<unsigned> shared_by, instances;
    };
    struct Kind;

    std::vector<Kind> kinds(const std::vector<std::size_t> &members) const;
    Cache counted(const Kind &kind) const;
    std::optional<Copy> copy_of(std::size_t processor, const CacheReport &report) const;
    Estimate estimate(std::size_t processor, const CacheReport &report) const;
    std::optional<unsigned> threads_in_core(std::size_t processor) const;
    std::optional<unsigned> logical_in_package(std::size_t processor) const;
    std::optional<unsigned> cores_in_package(std::size_t processor) const;

    const std::vector<ProcessorReport> &processors_;
    const std::optional<Placements> &placement_;
    bool apic_ids_usable_;
    std::map<Copy, unsigned> sharers_;  // every processor's view of each copy, whichever group it is in
};

}  // namespace cpuprobe::decode
