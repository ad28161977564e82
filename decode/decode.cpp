#include "decode.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "cache_sharing.h"
#include "caches.h"
#include "clock/declared_rates.h"
#include "core_types.h"
#include "feature_flags.h"
#include "identity.h"

namespace cpuprobe::decode {
namespace {

constexpr uint32_t kInvariantTscBit = 1u << 8;  // leaf 0x80000007 EDX

struct Section {
    Identity identity;
    bool hybrid = false;
    unsigned core_type = 0;
    ProcessorReport report;  // where it sits and which caches it sees
};

Section read_section(const CpuidView &cpu) {
    Section s;
    s.identity = identify(cpu);
    s.hybrid = is_hybrid(cpu);
    s.core_type = s.hybrid ? core_type_of(cpu) : 0;
    s.report.topology = processor_topology(cpu, s.identity, s.hybrid);
    s.report.caches = processor_caches(cpu, s.identity);
    return s;
}

// What the first logical processor says of the processor as a whole.
void describe_processor(const CpuidView &cpu, const Identity &id, CpuInfo &info) {
    const Registers leaf0 = cpu.query(0, 0);
    info.vendor_id = register_text(leaf0.ebx, leaf0.edx, leaf0.ecx);
    info.vendor = vendor_name(info.vendor_id);
    info.max_leaf = cpu.max_leaf();
    info.max_extended_leaf = cpu.max_extended_leaf();
    info.family = id.signature.family;
    info.model = id.signature.model;
    info.stepping = id.signature.stepping;
    info.hypervisor = hypervisor_name(cpu);
    info.brand = brand_string(cpu);
    info.features = decode_features(cpu, id);
    info.invariant_tsc = invariant_tsc_defined(id.vendor) && (cpu.query(0x80000007u, 0).edx & kInvariantTscBit);
    const DeclaredRates rates = declared_rates(cpu, id);
    info.tsc_nominal_mhz = rates.tsc_nominal_mhz;
    info.tsc_nominal_source = rates.tsc_nominal_source;
    info.base_mhz = rates.base_mhz;
    info.max_mhz = rates.max_mhz;
    info.bus_mhz = rates.bus_mhz;
}

std::vector<Cache> plain(const std::vector<CacheEntry> &entries) {
    std::vector<Cache> caches;
    for (const CacheEntry &e : entries) caches.push_back(e.cache);
    return caches;
}

// Hybrid parts: the caches of each core type, and the package's caches with
// one entry for a cache several core types share (the same copies).
void describe_core_types(const std::vector<Section> &sections, const std::vector<ProcessorReport> &reports,
                         const std::optional<Placements> &placement, const CacheSharingCounter &counter,
                         CpuInfo &info) {
    std::vector<unsigned> core_types;
    for (const Section &s : sections) core_types.push_back(s.core_type);
    std::vector<CacheEntry> package_caches;
    for (const CoreTypeGroup &g : group_core_types(core_types, reports)) {
        CoreType type;
        type.type = g.name;
        const std::vector<CacheEntry> entries = counter.entries(g.members);
        type.caches = plain(entries);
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
        for (const CacheEntry &e : entries) {
            const bool listed = std::any_of(package_caches.begin(), package_caches.end(), [&](const CacheEntry &p) {
                return e.copies && p.copies == e.copies && same_shape(p.cache, e.cache);
            });
            if (!listed) package_caches.push_back(e);
        }
    }
    std::stable_sort(package_caches.begin(), package_caches.end(), [](const CacheEntry &a, const CacheEntry &b) {
        return a.cache.level != b.cache.level ? a.cache.level < b.cache.level : a.cache.type < b.cache.type;
    });
    info.caches = plain(package_caches);
}

CpuInfo decode_sections(const std::vector<const CpuidView *> &views, const std::optional<OsTopology> &os) {
    CpuInfo info;
    if (views.empty()) return info;
    std::vector<Section> sections;
    for (const CpuidView *view : views) sections.push_back(read_section(*view));
    describe_processor(*views.front(), sections.front().identity, info);

    std::vector<ProcessorReport> reports;
    std::vector<ProcessorTopology> topologies;
    for (const Section &s : sections) {
        reports.push_back(s.report);
        topologies.push_back(s.report.topology);
    }
    // Live, the operating system places every logical processor and the APIC
    // IDs only structure the caches where they agree with it; a dump has only
    // its APIC IDs.
    std::optional<Placements> placement = os ? os_placement(*os, sections.size()) : std::nullopt;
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
    if (sections.front().hybrid) {
        describe_core_types(sections, reports, placement, counter, info);
    } else {
        std::vector<std::size_t> all(sections.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
        info.caches = plain(counter.entries(all));
    }
    return info;
}

}  // namespace

CpuInfo decode(const CpuidSource &source) {
    const CpuidView view(source);
    return decode_sections({&view}, std::nullopt);
}

CpuInfo decode(const MachineDump &machine, const std::optional<OsTopology> &os) {
    std::vector<std::unique_ptr<CpuidView>> views;
    std::vector<const CpuidView *> pointers;
    for (const ProcessorDump &p : machine.processors) {
        views.push_back(std::make_unique<CpuidView>(p.cpuid));
        pointers.push_back(views.back().get());
    }
    return decode_sections(pointers, os);
}

}  // namespace cpuprobe::decode
