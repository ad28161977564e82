#include "decode/topology/machine_topology.h"

#include <algorithm>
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

// Rule 2: the dump's numbers run 0, 1, 2, ... or 1, 2, 3, ... (older tools
// count from 1).
bool numbered_without_gaps(const std::vector<unsigned> &numbers) {
    std::vector<unsigned> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty() || sorted.front() > 1) return false;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i] != sorted[i - 1] + 1) return false;
    }
    return true;
}

// Rule 3: every processor gives its APIC ID in one layout, no ID twice.
bool one_layout_distinct_ids(const Topologies &processors) {
    const ProcessorTopology &first = *processors.front();
    std::set<uint32_t> seen;
    for (const ProcessorTopology *each : processors) {
        const ProcessorTopology &t = *each;
        if (!t.apic_id || !t.package_shift || *t.package_shift >= 32) return false;
        if (t.package_shift != first.package_shift || t.smt_shift != first.smt_shift) return false;
        if (!seen.insert(*t.apic_id).second) return false;
    }
    return true;
}

// Rule 5 for one package of `present` processors, as its first one declares it.
bool package_size_fits(const ProcessorTopology &t, std::size_t present) {
    uint64_t most = uint64_t(1) << *t.package_shift;  // the package's ID field
    if (t.logical_per_package) {
        if (t.declared_as_enabled) return present == *t.logical_per_package;
        most = *t.logical_per_package;
    } else if (t.max_logical_ids) {
        most = *t.max_logical_ids;
    }
    return present <= most && (present > 1 || most == 1);
}

}  // namespace

std::optional<Placements> renumber_placement(const Placements &os, std::size_t processors) {
    if (os.empty() || os.size() != processors) return std::nullopt;
    Numbering<unsigned> packages;
    Numbering<std::pair<unsigned, unsigned>> cores;
    Placements placement;
    for (const Placement &p : os) placement.push_back({p.group, packages(p.package), cores({p.package, p.core})});
    return placement;
}

// Telling a dump of a whole machine from a partial one. Firmware switches off
// cores (a Pentium Gold G5400 is a four-core die with two enabled), the
// second thread of every core or of some (Comet Lake's per-core
// Hyper-Threading), or a hybrid part's efficiency cores, while Intel's leaf
// 0xB still counts the package as shipped: a whole machine's dump may hold
// fewer processors than its leaves declare, and no register tells it from a
// dump that left some out. What can be told, each rule a way dumps are cut:
//  1. One section shows no machine: it is what a tool that reads one
//     processor writes.
//  2. The dump's numbers for its sections run from 0 or 1 without a gap: a
//     gap is a processor the dump lists without answers or left out.
//  3. Every processor gives its APIC ID in one layout (package and SMT
//     fields), and no ID comes twice (one processor twice, or a
//     hypervisor's copies of one).
//  4. Every core present shows its first thread: firmware switches off a
//     core's later threads, never its first, so a core seen only through a
//     later thread was cut.
//  5. Every package holds as many processors as its leaves allow: exactly
//     the declared count where that counts the processors enabled (AMD and
//     Hygon document theirs so; a package without HTT holds one), else at
//     most the declared or maximum count; and more than one where that
//     count is more than one, since a package seen through one processor is
//     how a dump of one processor per package looks.
// A dump cut at a core's boundary still passes: it looks like a machine with
// cores switched off, and its count is the dump's.
std::optional<ApicPlacement> apic_placement(const Topologies &processors, const std::vector<unsigned> &numbers) {
    if (processors.size() < 2 || numbers.size() != processors.size()) return std::nullopt;  // rule 1
    if (!numbered_without_gaps(numbers) || !one_layout_distinct_ids(processors)) return std::nullopt;

    const unsigned package_shift = *processors.front()->package_shift;
    const std::optional<unsigned> smt_shift = processors.front()->smt_shift;
    std::map<uint32_t, std::vector<std::size_t>> by_package;  // package ID -> processors
    for (std::size_t i = 0; i < processors.size(); ++i)
        by_package[*processors[i]->apic_id >> package_shift].push_back(i);
    for (const auto &[package, members] : by_package) {
        if (!package_size_fits(*processors[members.front()], members.size())) return std::nullopt;  // rule 5
        if (!smt_shift) continue;
        std::set<uint32_t> cores, first_threads;
        for (std::size_t i : members) {
            const uint32_t id = *processors[i]->apic_id;
            cores.insert(id >> *smt_shift);
            if ((id & ((uint64_t(1) << *smt_shift) - 1)) == 0) first_threads.insert(id >> *smt_shift);
        }
        if (cores != first_threads) return std::nullopt;  // rule 4
    }

    ApicPlacement result;
    result.cores_known = smt_shift.has_value();
    Numbering<uint32_t> packages;
    Numbering<uint64_t> cores;
    for (const ProcessorTopology *each : processors) {
        const ProcessorTopology &t = *each;
        // Without the SMT field every processor is its own "core" (never counted).
        const uint64_t core = smt_shift ? uint64_t(*t.apic_id >> *smt_shift) : uint64_t(*t.apic_id) | uint64_t(1) << 32;
        result.placement.push_back({0, packages(*t.apic_id >> package_shift), cores(core)});
    }
    return result;
}

bool apic_ids_follow(const Topologies &processors, const Placements &placement) {
    if (processors.size() != placement.size()) return false;
    std::set<uint32_t> seen;
    // Each APIC ID field must name the same group as the placement, both ways.
    std::map<uint32_t, unsigned> package_of_id, core_of_id;
    std::map<unsigned, uint32_t> id_of_package, id_of_core;
    const auto pair_up = [](auto &forward, auto &backward, auto a, auto b) {
        return forward.emplace(a, b).first->second == b && backward.emplace(b, a).first->second == a;
    };
    for (std::size_t i = 0; i < processors.size(); ++i) {
        const ProcessorTopology &t = *processors[i];
        if (!t.apic_id || !t.package_shift || !t.smt_shift || *t.package_shift >= 32) return false;
        if (!seen.insert(*t.apic_id).second) return false;
        if (!pair_up(package_of_id, id_of_package, *t.apic_id >> *t.package_shift, placement[i].package)) return false;
        if (!pair_up(core_of_id, id_of_core, *t.apic_id >> *t.smt_shift, placement[i].core)) return false;
    }
    return true;
}

MachineCounts count_packages(const Placements &placement, TopologyBasis basis) {
    std::map<unsigned, unsigned> logical;
    std::map<unsigned, std::set<unsigned>> cores;
    for (const Placement &p : placement) {
        ++logical[p.package];
        cores[p.package].insert(p.core);
    }
    std::map<unsigned, unsigned> core_counts;
    for (const auto &[package, members] : cores) core_counts[package] = static_cast<unsigned>(members.size());
    MachineCounts counts;
    counts.basis = basis;
    counts.packages = static_cast<unsigned>(logical.size());
    counts.logical_processors = common(logical);
    counts.cores = common(core_counts);
    return counts;
}

MachineCounts processor_counts(const ProcessorTopology &t) {
    MachineCounts counts;
    if (t.logical_per_package || t.cores_per_package) {
        counts.basis = TopologyBasis::declared;
        counts.cores = t.cores_per_package;
        counts.logical_processors = t.logical_per_package;
    } else if (t.max_logical_ids || t.max_core_ids) {
        counts.basis = TopologyBasis::maximum;
        counts.cores = t.max_core_ids;
        counts.logical_processors = t.max_logical_ids;
    }
    return counts;
}

}  // namespace cpuprobe::decode
