#include "decode/decode.h"

#include <memory>
#include <set>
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
    info.brand = brand_string(cpu);
    info.features = decode_features(cpu, id);
    info.invariant_tsc = invariant_tsc_defined(id.vendor) && bit(cpu.query(0x80000007u, 0).edx, kInvariantTscBit);
    const DeclaredRates rates = declared_rates(cpu, id);
    info.tsc_nominal_mhz = rates.tsc_nominal_mhz;
    info.tsc_nominal_source = rates.tsc_nominal_source;
    info.base_mhz = rates.base_mhz;
    info.max_mhz = rates.max_mhz;
    info.bus_mhz = rates.bus_mhz;
    info.details = decode_details(cpu, id);
}

// Hybrid parts: the caches of each core type, and the package's caches with
// one entry for a cache several core types share (the same copies). Counts
// per type where every processor's kind and place are known, in the first
// package. Returns the first logical processor of each core type.
std::vector<std::size_t> describe_core_types(const std::vector<std::size_t> &members,
                                             const std::vector<ProcessorReport> &reports, const Layout &layout,
                                             bool every_kind_known, const CacheSharingCounter &counter, CpuInfo &info) {
    std::vector<ProcessorReport> member_reports;
    for (std::size_t i : members) member_reports.push_back(reports[i]);
    const bool counted = every_kind_known && layout.placement;
    std::vector<std::size_t> firsts;
    std::vector<std::vector<std::size_t>> groups;
    for (const CoreTypeGroup &g : group_core_types(member_reports)) {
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
    info.caches = counter.caches(groups);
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
    for (std::size_t i : read) reports[i] = report_processor(*listed[i].cpu);
    const Identity &first = reports[read.front()].identity;
    describe_processor(*listed[read.front()].cpu, first, info);

    const Layout layout = machine_layout(listed, reports, read.front());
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
        for (std::size_t i : describe_core_types(members, reports, layout, every_kind_known, counter, info)) {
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
    return decode_machine({{&view, 0, std::nullopt}});
}

CpuInfo decode(const Machine &machine) {
    std::vector<std::unique_ptr<CpuidView>> views;
    std::vector<Listed> listed;
    for (const LogicalProcessor &p : machine.processors) {
        Listed l;
        l.number = p.number;
        l.placement = p.placement;
        if (!p.cpuid.empty()) {
            views.push_back(std::make_unique<CpuidView>(p.cpuid));
            l.cpu = views.back().get();
        }
        listed.push_back(l);
    }
    CpuInfo info = decode_machine(listed);
    info.offline_processors = machine.offline;
    return info;
}

}  // namespace cpuprobe::decode
