#include "decode/decode.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "decode/clock/declared_rates.h"
#include "decode/details/details.h"
#include "decode/features/feature_flags.h"
#include "decode/machine/cache_sharing.h"
#include "decode/machine/core_types.h"
#include "decode/machine/layout.h"
#include "decode/machine/processor_report.h"
#include "decode/names/naming.h"
#include "model/bits.h"

namespace cpuprobe::decode {
namespace {

constexpr unsigned kInvariantTscBit = 8;  // leaf 0x80000007 EDX

// Adds a warning the machine has not given yet: what every processor of a
// dump lacks is said once.
void warn(CpuInfo &info, const std::string &warning) {
    if (std::find(info.warnings.begin(), info.warnings.end(), warning) == info.warnings.end()) {
        info.warnings.push_back(warning);
    }
}

// What the first logical processor read says of the processor as a whole.
void describe_processor(const CpuidView &cpu, const Identity &id, CpuInfo &info) {
    info.vendor_id = id.vendor_id;
    info.vendor = vendor_name(id.vendor_id);
    info.max_leaf = cpu.max_leaf();
    info.max_extended_leaf = cpu.max_extended_leaf();
    if (id.signature_known) {
        info.family = id.signature.family;
        info.model = id.signature.model;
        info.stepping = id.signature.stepping;
    }
    info.hypervisor_present = hypervisor_present(cpu);
    info.hypervisor = hypervisor_name(cpu);
    if (info.hypervisor_present && !cpu.holds(0x40000000u, 0)) {
        info.hypervisor_leaf_missing = true;
        warn(info, "leaf 0x40000000 is not in the dump: the hypervisor's name and leaves are unknown");
    }
    if (cpu.max_leaf() >= 1 && !has_leaf1(cpu)) {
        warn(info,
             "leaf 0x1 is not in the dump: the family, model and stepping, the topology and its flags are unknown");
    }
    info.brand = brand_string(cpu);
    if (cpu.readable_max(LeafRange::extended) >= 0x80000004u &&
        !(cpu.holds(0x80000002u, 0) && cpu.holds(0x80000003u, 0) && cpu.holds(0x80000004u, 0))) {
        warn(info, "leaves 0x80000002-0x80000004 are not all in the dump: the brand is unknown");
    }
    std::vector<std::string> unknown;
    info.features = decode_features(cpu, id, unknown);
    for (const std::string &w : unknown) warn(info, w);
    info.invariant_tsc = invariant_tsc_defined(id.vendor) && bit(cpu.query(0x80000007u, 0).edx, kInvariantTscBit);
    const DeclaredRates rates = declared_rates(cpu, id);
    info.tsc_nominal_mhz = rates.tsc_nominal_mhz;
    info.tsc_nominal_source = rates.tsc_nominal_source;
    info.base_mhz = rates.base_mhz;
    info.max_mhz = rates.max_mhz;
    info.bus_mhz = rates.bus_mhz;
    info.details = decode_details(cpu, id);
}

// A core whose threads report different core types (a made-up or broken
// dump: every hybrid part types its cores): it is counted under each type,
// so the types' counts add up to more than the package's, and its caches
// once. Said of the first such core.
void warn_of_mixed_cores(const std::vector<Listed> &listed, const std::vector<std::size_t> &members,
                         const std::vector<CoreTypeGroup> &kinds, const Placements &placement, CpuInfo &info) {
    std::map<std::pair<unsigned, unsigned>, std::vector<std::string>> kinds_of_core;  // (package, core) -> names
    for (const CoreTypeGroup &kind : kinds) {
        for (std::size_t m : kind.members) {
            const Placement &p = placement[members[m]];
            auto &seen = kinds_of_core[{p.package, p.core}];
            if (std::find(seen.begin(), seen.end(), kind.name) == seen.end()) seen.push_back(kind.name);
        }
    }
    for (const auto &[core, seen] : kinds_of_core) {
        if (seen.size() < 2) continue;
        std::vector<unsigned> numbers;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            if (placement[i].package == core.first && placement[i].core == core.second)
                numbers.push_back(listed[i].number);
        }
        std::string text = "processors";
        for (std::size_t n = 0; n < numbers.size(); ++n) {
            text += (n == 0 ? " " : n + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[n]);
        }
        text += " share a core but report different core types (";
        for (std::size_t n = 0; n < seen.size(); ++n) text += (n ? ", " : "") + seen[n];
        warn(info, text + "): the core is counted under each type, its caches once");
        return;
    }
}

// Hybrid parts: each cache names the core types that use it, as the
// package's list found them (`served`: each of info.caches' groups, which
// are info.core_types' indices). A core type's own entry of a cache is the
// package's entry of the same shape that its type is among.
void name_core_types_served(const std::vector<std::vector<std::size_t>> &served, CpuInfo &info) {
    for (std::size_t c = 0; c < info.caches.size(); ++c) {
        for (std::size_t g : served[c]) info.caches[c].core_types.push_back(info.core_types[g].type);
    }
    for (std::size_t t = 0; t < info.core_types.size(); ++t) {
        for (Cache &own : info.core_types[t].caches) {
            for (std::size_t c = 0; c < info.caches.size(); ++c) {
                const auto &groups = served[c];
                if (same_shape(own, info.caches[c]) && std::find(groups.begin(), groups.end(), t) != groups.end()) {
                    own.core_types = info.caches[c].core_types;
                    break;
                }
            }
        }
    }
}

// Hybrid parts: the caches of each core type, and the package's caches with
// one entry for a cache several core types share (the same copies). Counts
// per type where every processor's kind and place are known, in the first
// package. Returns the first logical processor of each core type.
std::vector<std::size_t> describe_core_types(const std::vector<Listed> &listed, const std::vector<std::size_t> &members,
                                             const std::vector<ProcessorReport> &reports, const Layout &layout,
                                             bool every_kind_known, const CacheSharingCounter &counter, CpuInfo &info) {
    std::vector<ProcessorReport> member_reports;
    for (std::size_t i : members) member_reports.push_back(reports[i]);
    const bool counted = every_kind_known && layout.placement;
    std::vector<std::size_t> firsts;
    std::vector<std::vector<std::size_t>> groups;
    const std::vector<CoreTypeGroup> kinds = group_core_types(member_reports);
    if (counted) warn_of_mixed_cores(listed, members, kinds, *layout.placement, info);
    for (const CoreTypeGroup &g : kinds) {
        std::vector<std::size_t> group;
        for (std::size_t k : g.members) group.push_back(members[k]);
        CoreType type;
        type.type = g.name;
        type.caches = counter.caches({group});
        if (counted) {
            std::set<unsigned> cores;
            unsigned logical = 0;
            for (std::size_t i : group) {
                if ((*layout.placement)[i].package != 0) continue;
                ++logical;
                cores.insert((*layout.placement)[i].core);
            }
            type.cores = static_cast<unsigned>(cores.size());
            type.logical_processors = logical;
            type.topology_basis = layout.counts.basis;
        }
        info.core_types.push_back(type);
        groups.push_back(group);
        firsts.push_back(group.front());
    }
    std::vector<std::vector<std::size_t>> served;
    info.caches = counter.caches(groups, &served);
    name_core_types_served(served, info);
    return firsts;
}

CpuInfo decode_machine(const std::vector<Listed> &listed) {
    CpuInfo info;
    std::vector<std::size_t> read;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (listed[i].cpu) {
            read.push_back(i);
        } else {
            info.unread_processors.push_back(listed[i].number);
        }
    }
    info.processors_read = static_cast<unsigned>(read.size());
    if (read.empty()) return info;

    // What each read logical processor says of itself, worked out once.
    std::vector<ProcessorReport> reports(listed.size());
    for (std::size_t i : read) {
        reports[i] = report_processor(*listed[i].cpu);
        for (const std::string &w : reports[i].warnings) warn(info, w);
    }
    const Identity &first = reports[read.front()].identity;
    describe_processor(*listed[read.front()].cpu, first, info);

    const Layout layout = machine_layout(listed, reports, read.front());
    if (layout.warning) warn(info, *layout.warning);
    info.topology_basis = layout.counts.basis;
    info.packages = layout.counts.packages;
    info.cores = layout.counts.cores;
    info.logical_processors = layout.counts.logical_processors;

    // Processors out of reach take their caches and kind from one that speaks
    // for them, so that sharing and copies describe the whole machine.
    const auto speaker = speakers(listed, layout.placement, first.hybrid);
    std::vector<std::size_t> members;  // the processors whose caches are known
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (!speaker[i]) continue;
        if (*speaker[i] != i) reports[i] = reports[*speaker[i]];
        members.push_back(i);
    }
    const bool every_kind_known = members.size() == listed.size();
    // Copies are counted over every processor of the machine, or estimated
    // from CPUID where some processor's caches are unknown.
    const std::optional<Placements> sharing = every_kind_known ? layout.placement : std::nullopt;
    const CacheSharingCounter counter(reports, sharing, layout.apic_ids_usable);
    std::vector<const Identity *> type_firsts;  // the first read processor of each core type
    if (first.hybrid) {
        for (std::size_t i : describe_core_types(listed, members, reports, layout, every_kind_known, counter, info)) {
            type_firsts.push_back(&reports[*speaker[i]].identity);
        }
    } else {
        info.caches = counter.caches({members});
    }
    assign_names(first, type_firsts, info);
    return info;
}

}  // namespace

CpuInfo decode(const CpuidSource &source) {
    const CpuidView view(source);
    Listed only;
    only.cpu = &view;
    return decode_machine({only});
}

CpuInfo decode(const Machine &machine) {
    std::vector<std::unique_ptr<CpuidView>> views;
    std::vector<Listed> listed;
    // Each set of answers with the first processor that gave it.
    const auto by_answers = [](const RecordedCpuid *a, const RecordedCpuid *b) {
        const auto tied = [](const std::pair<const RecordedCpuid::Key, Registers> &e) {
            return std::tie(e.first, e.second.eax, e.second.ebx, e.second.ecx, e.second.edx);
        };
        return std::lexicographical_compare(a->answers().begin(), a->answers().end(), b->answers().begin(),
                                            b->answers().end(),
                                            [&](const auto &x, const auto &y) { return tied(x) < tied(y); });
    };
    std::map<const RecordedCpuid *, std::size_t, decltype(by_answers)> first_with(by_answers);
    for (const LogicalProcessor &p : machine.processors) {
        Listed l;
        l.number = p.number;
        l.placement = p.placement;
        if (!p.cpuid.empty()) {
            views.push_back(std::make_unique<CpuidView>(p.cpuid));
            l.cpu = views.back().get();
            const auto seen = first_with.emplace(&p.cpuid, listed.size());
            if (!seen.second) l.repeats = seen.first->second;
        }
        listed.push_back(l);
    }
    CpuInfo info = decode_machine(listed);
    info.offline_processors = machine.offline;
    return info;
}

}  // namespace cpuprobe::decode
