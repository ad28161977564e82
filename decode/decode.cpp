#include "decode.h"

#include <memory>
#include <set>
#include <vector>

#include "caches/processor_caches.h"
#include "caches/sharing.h"
#include "clock/declared_rates.h"
#include "core_types.h"
#include "cpuid/bits.h"
#include "feature_flags.h"
#include "identity/identity.h"
#include "naming.h"
#include "topology/processor_topology.h"

namespace cpuprobe::decode {
namespace {

constexpr unsigned kInvariantTscBit = 8;  // leaf 0x80000007 EDX

// What the first logical processor says of the processor as a whole.
void describe_processor(const CpuidView &cpu, CpuInfo &info) {
    const Identity id = identify(cpu);
    info.vendor_id = vendor_id(cpu.query(0, 0));
    info.vendor = vendor_name(info.vendor_id);
    info.max_leaf = cpu.max_leaf();
    info.max_extended_leaf = cpu.max_extended_leaf();
    info.family = id.signature.family;
    info.model = id.signature.model;
    info.stepping = id.signature.stepping;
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
}

// Hybrid parts: the caches of each core type, and the package's caches with
// one entry for a cache several core types share (the same copies). Returns
// the first logical processor of each core type.
std::vector<std::size_t> describe_core_types(const std::vector<unsigned> &core_types,
                                             const std::vector<ProcessorReport> &reports,
                                             const std::optional<Placements> &placement,
                                             const CacheSharingCounter &counter, CpuInfo &info) {
    std::vector<std::size_t> firsts;
    std::vector<std::vector<std::size_t>> groups;
    for (const CoreTypeGroup &g : group_core_types(core_types, reports)) {
        CoreType type;
        type.type = g.name;
        type.caches = counter.caches({g.members});
        if (placement) {  // counted in the first package
            std::set<unsigned> cores;
            unsigned logical = 0;
            for (std::size_t i : g.members) {
                if ((*placement)[i].package != 0) continue;
                ++logical;
                cores.insert((*placement)[i].core);
            }
            type.cores = static_cast<unsigned>(cores.size());
            type.logical_processors = logical;
        }
        info.core_types.push_back(type);
        groups.push_back(g.members);
        firsts.push_back(g.members.front());
    }
    info.caches = counter.caches(groups);
    return firsts;
}

CpuInfo decode_processors(const std::vector<const CpuidView *> &cpus, const std::optional<Placements> &os) {
    CpuInfo info;
    if (cpus.empty()) return info;
    // What each logical processor says of itself.
    std::vector<ProcessorReport> reports;
    std::vector<ProcessorTopology> topologies;
    std::vector<unsigned> core_types;  // hybrid parts only
    const bool hybrid = is_hybrid(*cpus.front());
    for (const CpuidView *cpu : cpus) {
        const Identity id = identify(*cpu);
        const bool mixed = is_hybrid(*cpu);
        reports.push_back({processor_topology(*cpu, id, mixed), processor_caches(*cpu, id)});
        topologies.push_back(reports.back().topology);
        core_types.push_back(mixed ? core_type_of(*cpu) : 0);
    }
    describe_processor(*cpus.front(), info);

    // Live, the operating system places every logical processor and the APIC
    // IDs only structure the caches where they agree with it; a dump has only
    // its APIC IDs.
    std::optional<Placements> placement = os ? os_placement(*os, cpus.size()) : std::nullopt;
    bool apic_ids_usable = false;
    if (placement) {
        apic_ids_usable = apic_ids_follow(topologies, *placement);
    } else {
        placement = apic_placement(topologies);
        apic_ids_usable = placement.has_value();
    }

    if (placement) {
        const PackageCounts counts = count_packages(*placement);
        info.packages = counts.packages;
        info.cores = counts.cores;
        info.logical_processors = counts.logical_processors;
    } else {
        const ProcessorTopology &t = topologies.front();
        info.cores = t.cores_per_package;
        if (t.exact_package_count) info.logical_processors = t.logical_per_package;
    }

    const CacheSharingCounter counter(reports, placement, apic_ids_usable);
    std::vector<const CpuidView *> type_firsts;
    if (hybrid) {
        for (std::size_t i : describe_core_types(core_types, reports, placement, counter, info)) {
            type_firsts.push_back(cpus[i]);
        }
    } else {
        std::vector<std::size_t> all(cpus.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
        info.caches = counter.caches({all});
    }
    assign_names(*cpus.front(), type_firsts, info);
    return info;
}

}  // namespace

CpuInfo decode(const CpuidSource &source) {
    const CpuidView view(source);
    return decode_processors({&view}, std::nullopt);
}

CpuInfo decode(const MachineDump &machine) {
    std::vector<std::unique_ptr<CpuidView>> views;
    std::vector<const CpuidView *> pointers;
    Placements os;
    bool placed = true;
    for (const ProcessorDump &p : machine.processors) {
        if (p.cpuid.empty()) continue;
        views.push_back(std::make_unique<CpuidView>(p.cpuid));
        pointers.push_back(views.back().get());
        if (p.placement) {
            os.push_back(*p.placement);
        } else {
            placed = false;
        }
    }
    return decode_processors(pointers, placed ? std::optional<Placements>(os) : std::nullopt);
}

}  // namespace cpuprobe::decode
