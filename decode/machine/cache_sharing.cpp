#include "decode/machine/cache_sharing.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "model/bits.h"

namespace cpuprobe::decode {
namespace {

bool within_core(const ProcessorTopology &t, unsigned ids) {
    return ids <= 1 || (t.smt_shift && ceil_log2(ids) <= *t.smt_shift);
}

bool spans_package(const ProcessorTopology &t, unsigned ids, std::optional<unsigned> logical) {
    return (t.package_shift && ceil_log2(ids) >= *t.package_shift) || (logical && ids >= *logical);
}

}  // namespace

// A kind of cache as a group of processors sees it: its copies where each
// processor tells its own, else what their CPUID estimates.
struct CacheSharingCounter::Kind {
    Cache shape;
    bool total_of_package = false;
    bool every_copy_known = true;
    std::set<Copy> copies;
    std::optional<Estimate> estimate;
    std::set<std::size_t> groups;  // the groups (of caches()) that see it
};

bool CacheSharingCounter::Copy::operator<(const Copy &o) const {
    return std::tie(package, level, type, by, block_bits, number) <
           std::tie(o.package, o.level, o.type, o.by, o.block_bits, o.number);
}

CacheSharingCounter::CacheSharingCounter(const std::vector<ProcessorReport> &processors,
                                         const std::optional<Placements> &placement, bool apic_ids_usable)
    : processors_(processors), placement_(placement), apic_ids_usable_(apic_ids_usable && placement) {
    for (std::size_t i = 0; i < processors_.size(); ++i) {
        for (const CacheReport &r : processors_[i].caches) {
            if (auto copy = copy_of(i, r)) ++sharers_[*copy];
        }
    }
}

std::optional<unsigned> CacheSharingCounter::threads_in_core(std::size_t processor) const {
    if (!placement_) return processors_[processor].topology.threads_per_core;
    const unsigned core = (*placement_)[processor].core;
    return static_cast<unsigned>(
        std::count_if(placement_->begin(), placement_->end(), [&](const Placement &p) { return p.core == core; }));
}

std::optional<unsigned> CacheSharingCounter::logical_in_package(std::size_t processor) const {
    if (!placement_) return processors_[processor].topology.logical_per_package;
    const unsigned package = (*placement_)[processor].package;
    return static_cast<unsigned>(std::count_if(placement_->begin(), placement_->end(),
                                               [&](const Placement &p) { return p.package == package; }));
}

std::optional<unsigned> CacheSharingCounter::cores_in_package(std::size_t processor) const {
    if (!placement_) return processors_[processor].topology.cores_per_package;
    const unsigned package = (*placement_)[processor].package;
    std::set<unsigned> cores;
    for (const Placement &p : *placement_) {
        if (p.package == package) cores.insert(p.core);
    }
    return static_cast<unsigned>(cores.size());
}

std::optional<CacheSharingCounter::Copy> CacheSharingCounter::copy_of(std::size_t processor,
                                                                      const CacheReport &report) const {
    using Scope = CacheSharing::Scope;
    if (!placement_) return std::nullopt;
    const Placement &p = (*placement_)[processor];
    const ProcessorTopology &t = processors_[processor].topology;
    const unsigned level = report.cache.level;
    const CacheType type = report.cache.type;
    const Copy by_core{p.package, level, type, Copy::By::core, 0, p.core};
    const Copy by_package{p.package, level, type, Copy::By::package, 0, 0};
    const auto id_block = [&](unsigned width) -> std::optional<Copy> {
        if (!apic_ids_usable_ || width >= 32) return std::nullopt;
        return Copy{p.package, level, type, Copy::By::id_block, width, *t.apic_id >> width};
    };

    switch (report.sharing.scope) {
        case Scope::ids:
            if (apic_ids_usable_) return id_block(ceil_log2(report.sharing.ids));
            if (within_core(t, report.sharing.ids)) return by_core;
            if (spans_package(t, report.sharing.ids, logical_in_package(processor))) return by_package;
            return std::nullopt;
        case Scope::core: return by_core;
        case Scope::compute_unit:
            if (!t.cores_per_compute_unit || !t.smt_shift) return std::nullopt;
            return id_block(*t.smt_shift + ceil_log2(*t.cores_per_compute_unit));
        case Scope::node:
            // A node's processors need not fill a power-of-two block of IDs
            // (a 12-core Opteron's two nodes of 6 cores): each processor
            // names its node.
            if (!t.nodes_per_package) return std::nullopt;
            if (*t.nodes_per_package == 1) return by_package;
            if (!apic_ids_usable_ || !t.node_id) return std::nullopt;
            return Copy{p.package, level, type, Copy::By::node, 0, *t.node_id};
        case Scope::unknown: break;
    }
    return std::nullopt;
}

// Estimating: what one processor's CPUID and the placement say of one cache
// whose copies cannot be told apart.
CacheSharingCounter::Estimate CacheSharingCounter::estimate(std::size_t processor, const CacheReport &report) const {
    using Scope = CacheSharing::Scope;
    const ProcessorTopology &t = processors_[processor].topology;
    const auto threads = threads_in_core(processor);
    const auto logical = logical_in_package(processor);
    const auto cores = cores_in_package(processor);
    const CacheSharing &s = report.sharing;
    switch (s.scope) {
        case Scope::ids:
            if (within_core(t, s.ids)) return {threads, cores};
            if (spans_package(t, s.ids, logical)) return {logical, 1u};
            if (s.exact) return {s.ids, divide(logical, s.ids)};
            return {};
        case Scope::core: return {threads, cores};
        case Scope::compute_unit: {
            const auto per_unit = t.cores_per_compute_unit;
            if (!per_unit || !threads) return {std::nullopt, divide(cores, per_unit)};
            return {*per_unit * *threads, divide(cores, per_unit)};
        }
        case Scope::node:
            if (!t.nodes_per_package) return {};
            return {divide(logical, t.nodes_per_package), t.nodes_per_package};
        case Scope::unknown: break;
    }
    return {};
}

// Merging: each member's view of each kind of cache it sees, into one Kind
// per shape, in the order the members first show them.
std::vector<CacheSharingCounter::Kind> CacheSharingCounter::kinds(const std::vector<std::size_t> &members) const {
    std::vector<Kind> kinds;
    for (std::size_t i : members) {
        for (const CacheReport &r : processors_[i].caches) {
            auto kind =
                std::find_if(kinds.begin(), kinds.end(), [&](const Kind &k) { return same_shape(k.shape, r.cache); });
            if (kind == kinds.end()) {
                kind = kinds.insert(kinds.end(), Kind{});
                kind->shape = r.cache;
            }
            kind->total_of_package |= r.total_of_package;
            if (auto copy = copy_of(i, r)) {
                kind->copies.insert(*copy);
                continue;
            }
            kind->every_copy_known = false;
            const Estimate e = estimate(i, r);
            if (!kind->estimate) {
                kind->estimate = e;
            } else {  // processors that disagree leave the count unknown
                if (kind->estimate->shared_by != e.shared_by) kind->estimate->shared_by.reset();
                if (kind->estimate->instances != e.instances) kind->estimate->instances.reset();
            }
        }
    }
    return kinds;
}

// Counting: the copies of the first package, and their sharers where every
// copy has as many; else the estimate, where no member told its copy.
Cache CacheSharingCounter::counted(const Kind &kind) const {
    Cache cache = kind.shape;
    if (kind.every_copy_known && !kind.copies.empty()) {
        const unsigned package = kind.copies.begin()->package;
        unsigned instances = 0;
        std::optional<unsigned> shared_by;
        bool uniform = true;
        for (const Copy &copy : kind.copies) {
            if (copy.package != package) continue;
            ++instances;
            const unsigned n = sharers_.at(copy);
            if (shared_by && *shared_by != n) uniform = false;
            shared_by = n;
        }
        cache.instances = instances;
        if (uniform) cache.shared_by = shared_by;
    } else if (kind.estimate && kind.copies.empty()) {
        cache.shared_by = kind.estimate->shared_by;
        cache.instances = kind.estimate->instances;
    }
    if (kind.total_of_package) cache.instances.reset();
    return cache;
}

std::vector<Cache> CacheSharingCounter::caches(const std::vector<std::vector<std::size_t>> &groups,
                                               std::vector<std::vector<std::size_t>> *served) const {
    // Kinds of one shape that several groups see through some of the same
    // copies are one cache: the L3 every core type shares, or the L1 of a
    // core whose threads report different core types. Each copy counts once.
    const auto overlaps = [](const Kind &a, const Kind &b) {
        if (!a.every_copy_known || !b.every_copy_known || a.copies.empty() || b.copies.empty()) return false;
        if (!same_shape(a.shape, b.shape)) return false;
        return std::any_of(a.copies.begin(), a.copies.end(), [&](const Copy &c) { return b.copies.count(c) != 0; });
    };
    std::vector<Kind> listed;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (Kind &kind : kinds(groups[g])) {
            kind.groups.insert(g);
            auto into =
                std::find_if(listed.begin(), listed.end(), [&](const Kind &other) { return overlaps(other, kind); });
            if (into == listed.end()) {
                listed.push_back(std::move(kind));
                continue;
            }
            into->copies.insert(kind.copies.begin(), kind.copies.end());
            into->total_of_package |= kind.total_of_package;
            into->groups.insert(kind.groups.begin(), kind.groups.end());
            // The union may now meet a kind listed after it.
            for (auto later = into + 1; later != listed.end();) {
                if (!overlaps(*into, *later)) {
                    ++later;
                    continue;
                }
                into->copies.insert(later->copies.begin(), later->copies.end());
                into->total_of_package |= later->total_of_package;
                into->groups.insert(later->groups.begin(), later->groups.end());
                later = listed.erase(later);
            }
        }
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Kind &a, const Kind &b) { return level_then_type(a.shape, b.shape); });
    std::vector<Cache> out;
    if (served) served->clear();
    for (const Kind &kind : listed) {
        out.push_back(counted(kind));
        if (served) served->emplace_back(kind.groups.begin(), kind.groups.end());
    }
    return out;
}

}  // namespace cpuprobe::decode
