#include "topology/machine_topology.h"

#include <map>
#include <set>
#include <utility>

namespace cpuprobe::decode {
namespace {

// Numbers keys 0, 1, ... in order of first appearance.
template <typename Key>
class Numbering {
public:
    unsigned operator()(const Key &key) { return ids_.emplace(key, static_cast<unsigned>(ids_.size())).first->second; }

private:
    std::map<Key, unsigned> ids_;
};

// The same value for every element, or empty.
std::optional<unsigned> common(const std::map<unsigned, unsigned> &per_package) {
    std::optional<unsigned> value;
    for (const auto &entry : per_package) {
        if (value && *value != entry.second) return std::nullopt;
        value = entry.second;
    }
    return value;
}

}  // namespace

std::optional<Placements> os_placement(const Placements &os, std::size_t processors) {
    if (os.empty() || os.size() != processors) return std::nullopt;
    Numbering<unsigned> packages;
    Numbering<std::pair<unsigned, unsigned>> cores;
    Placements placement;
    for (const Placement &p : os) placement.push_back({p.group, packages(p.package), cores({p.package, p.core})});
    return placement;
}

std::optional<Placements> apic_placement(const std::vector<ProcessorTopology> &processors) {
    if (processors.empty()) return std::nullopt;
    std::set<uint32_t> seen;
    std::map<uint32_t, std::vector<std::size_t>> by_package;  // package ID -> processors
    for (std::size_t i = 0; i < processors.size(); ++i) {
        const ProcessorTopology &t = processors[i];
        if (!t.apic_id || !t.package_shift || !t.smt_shift || *t.package_shift >= 32) return std::nullopt;
        if (!seen.insert(*t.apic_id).second) return std::nullopt;  // a repeated ID: one processor twice
        by_package[*t.apic_id >> *t.package_shift].push_back(i);
    }
    for (const auto &[package, members] : by_package) {
        const ProcessorTopology &first = processors[members.front()];
        const std::size_t size = members.size();
        if (first.exact_package_count) {
            if (!first.logical_per_package || size != *first.logical_per_package) return std::nullopt;
        } else {
            // Only a maximum is known: a package whose IDs would fit in a
            // field one bit narrower is missing some of its processors.
            const uint64_t id_space = uint64_t(1) << *first.package_shift;
            if (size > id_space || 2 * size <= id_space) return std::nullopt;
        }
    }
    Numbering<uint32_t> packages;
    Numbering<uint32_t> cores;
    Placements placement;
    for (const ProcessorTopology &t : processors) {
        placement.push_back({0, packages(*t.apic_id >> *t.package_shift), cores(*t.apic_id >> *t.smt_shift)});
    }
    return placement;
}

bool apic_ids_follow(const std::vector<ProcessorTopology> &processors, const Placements &placement) {
    if (processors.size() != placement.size()) return false;
    std::set<uint32_t> seen;
    // Each APIC ID field must name the same group as the placement, both ways.
    std::map<uint32_t, unsigned> package_of_id, core_of_id;
    std::map<unsigned, uint32_t> id_of_package, id_of_core;
    const auto pair_up = [](auto &forward, auto &backward, auto a, auto b) {
        return forward.emplace(a, b).first->second == b && backward.emplace(b, a).first->second == a;
    };
    for (std::size_t i = 0; i < processors.size(); ++i) {
        const ProcessorTopology &t = processors[i];
        if (!t.apic_id || !t.package_shift || !t.smt_shift || *t.package_shift >= 32) return false;
        if (!seen.insert(*t.apic_id).second) return false;
        if (!pair_up(package_of_id, id_of_package, *t.apic_id >> *t.package_shift, placement[i].package)) return false;
        if (!pair_up(core_of_id, id_of_core, *t.apic_id >> *t.smt_shift, placement[i].core)) return false;
    }
    return true;
}

PackageCounts count_packages(const Placements &placement) {
    std::map<unsigned, unsigned> logical;
    std::map<unsigned, std::set<unsigned>> cores;
    for (const Placement &p : placement) {
        ++logical[p.package];
        cores[p.package].insert(p.core);
    }
    std::map<unsigned, unsigned> core_counts;
    for (const auto &[package, members] : cores) core_counts[package] = static_cast<unsigned>(members.size());
    PackageCounts counts;
    counts.packages = static_cast<unsigned>(logical.size());
    counts.logical_processors = common(logical);
    counts.cores = common(core_counts);
    return counts;
}

}  // namespace cpuprobe::decode
