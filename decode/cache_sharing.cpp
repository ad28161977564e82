#include "cache_sharing.h"

#include <algorithm>
#include <map>

namespace cpuprobe::decode {
namespace {

// How a copy was told apart: CopyKey's fourth member.
enum : unsigned { kByCore = 0, kByPackage = 1, kByIdBlock = 2 /* + the block's width in bits */ };

bool within_core(const ProcessorTopology &t, unsigned ids) {
    return ids <= 1 || (t.smt_shift && ceil_log2(ids) <= *t.smt_shift);
}

bool spans_package(const ProcessorTopology &t, unsigned ids, std::optional<unsigned> logical) {
    return (t.package_shift && ceil_log2(ids) >= *t.package_shift) || (logical && ids >= *logical);
}

std::optional<unsigned> divide(std::optional<unsigned> a, std::optional<unsigned> b) {
    if (!a || !b || *b == 0 || *a % *b != 0) return std::nullopt;
    return *a / *b;
}

}  // namespace

CacheSharingCounter::CacheSharingCounter(const std::vector<ProcessorReport> &sections,
                                         const std::optional<Placements> &placement, bool apic_ids_usable)
    : sections_(sections), placement_(placement), apic_ids_usable_(apic_ids_usable && placement) {}

std::optional<unsigned> CacheSharingCounter::threads_in_core(std::size_t section) const {
    if (!placement_) return sections_[section].topology.threads_per_core;
    const unsigned core = (*placement_)[section].core;
    return static_cast<unsigned>(
        std::count_if(placement_->begin(), placement_->end(), [&](const Placement &p) { return p.core == core; }));
}

std::optional<unsigned> CacheSharingCounter::logical_in_package(std::size_t section) const {
    if (!placement_) {
        const ProcessorTopology &t = sections_[section].topology;
        return t.exact_package_count ? t.logical_per_package : std::nullopt;
    }
    const unsigned package = (*placement_)[section].package;
    return static_cast<unsigned>(std::count_if(placement_->begin(), placement_->end(),
                                               [&](const Placement &p) { return p.package == package; }));
}

std::optional<unsigned> CacheSharingCounter::cores_in_package(std::size_t section) const {
    if (!placement_) return sections_[section].topology.cores_per_package;
    const unsigned package = (*placement_)[section].package;
    std::set<unsigned> cores;
    for (const Placement &p : *placement_) {
        if (p.package == package) cores.insert(p.core);
    }
    return static_cast<unsigned>(cores.size());
}

std::optional<CopyKey> CacheSharingCounter::copy_of(std::size_t section, const CacheReport &report) const {
    using Scope = CacheSharing::Scope;
    if (!placement_) return std::nullopt;
    const Placement &p = (*placement_)[section];
    const ProcessorTopology &t = sections_[section].topology;
    const unsigned level = report.cache.level;
    const auto type = static_cast<unsigned>(report.cache.type);
    const auto by_core = CopyKey{p.package, level, type, kByCore, p.core};
    const auto by_package = CopyKey{p.package, level, type, kByPackage, 0};
    const auto id_block = [&](unsigned width) -> std::optional<CopyKey> {
        if (!apic_ids_usable_ || width >= 32) return std::nullopt;
        return CopyKey{p.package, level, type, kByIdBlock + width, *t.apic_id >> width};
    };

    switch (report.sharing.scope) {
        case Scope::ids:
            if (apic_ids_usable_) return id_block(ceil_log2(report.sharing.ids));
            if (within_core(t, report.sharing.ids)) return by_core;
            if (spans_package(t, report.sharing.ids, logical_in_package(section))) return by_package;
            return std::nullopt;
        case Scope::core: return by_core;
        case Scope::compute_unit:
            if (!t.cores_per_compute_unit || !t.smt_shift) return std::nullopt;
            return id_block(*t.smt_shift + ceil_log2(*t.cores_per_compute_unit));
        case Scope::node:
            if (!t.nodes_per_package) return std::nullopt;
            if (*t.nodes_per_package == 1) return by_package;
            if (!t.package_shift || *t.package_shift < ceil_log2(*t.nodes_per_package)) return std::nullopt;
            return id_block(*t.package_shift - ceil_log2(*t.nodes_per_package));
        case Scope::unknown: break;
    }
    return std::nullopt;
}

CacheSharingCounter::Estimate CacheSharingCounter::estimate(std::size_t section, const CacheReport &report) const {
    using Scope = CacheSharing::Scope;
    const ProcessorTopology &t = sections_[section].topology;
    const auto threads = threads_in_core(section);
    const auto logical = logical_in_package(section);
    const auto cores = cores_in_package(section);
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

std::vector<CacheEntry> CacheSharingCounter::entries(const std::vector<std::size_t> &members) const {
    struct Kind {
        Cache shape;
        bool every_copy_known = true;
        bool total_of_package = false;
        std::set<CopyKey> copies;
        std::optional<Estimate> estimate;
    };
    std::vector<Kind> kinds;
    for (std::size_t i : members) {
        for (const CacheReport &r : sections_[i].caches) {
            auto kind =
                std::find_if(kinds.begin(), kinds.end(), [&](const Kind &k) { return same_shape(k.shape, r.cache); });
            if (kind == kinds.end()) {
                kinds.push_back({r.cache, true, false, {}, std::nullopt});
                kind = kinds.end() - 1;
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
            } else {  // sections that disagree leave the count unknown
                if (kind->estimate->shared_by != e.shared_by) kind->estimate->shared_by.reset();
                if (kind->estimate->instances != e.instances) kind->estimate->instances.reset();
            }
        }
    }

    // Every section's view of each copy, whichever group it belongs to.
    std::map<CopyKey, unsigned> sharers;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        for (const CacheReport &r : sections_[i].caches) {
            if (auto copy = copy_of(i, r)) ++sharers[*copy];
        }
    }

    std::vector<CacheEntry> out;
    for (const Kind &k : kinds) {
        CacheEntry entry{k.shape, std::nullopt};
        if (k.every_copy_known && !k.copies.empty()) {
            const unsigned package = std::get<0>(*k.copies.begin());
            unsigned instances = 0;
            std::optional<unsigned> shared_by;
            bool uniform = true;
            for (const CopyKey &copy : k.copies) {
                if (std::get<0>(copy) != package) continue;
                ++instances;
                const unsigned n = sharers[copy];
                if (shared_by && *shared_by != n) uniform = false;
                shared_by = n;
            }
            entry.cache.instances = instances;
            if (uniform) entry.cache.shared_by = shared_by;
            entry.copies = k.copies;
        } else if (k.estimate && k.copies.empty()) {
            entry.cache.shared_by = k.estimate->shared_by;
            entry.cache.instances = k.estimate->instances;
        }
        if (k.total_of_package) entry.cache.instances.reset();
        out.push_back(entry);
    }
    std::stable_sort(out.begin(), out.end(), [](const CacheEntry &a, const CacheEntry &b) {
        return a.cache.level != b.cache.level ? a.cache.level < b.cache.level : a.cache.type < b.cache.type;
    });
    return out;
}

}  // namespace cpuprobe::decode
