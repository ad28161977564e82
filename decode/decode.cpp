#include "decode.h"

#include <algorithm>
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

// One logical processor the source lists: read, or listed by the operating
// system but out of the process's reach; with the source's number for it
// and, live, the operating system's placement.
struct Listed {
    const CpuidView *cpu = nullptr;  // null: not read
    unsigned number = 0;
    std::optional<Placement> placement;
};

// What the first logical processor read says of the processor as a whole.
void describe_processor(const CpuidView &cpu, CpuInfo &info) {
    const Identity id = identify(cpu);
    info.vendor_id = vendor_id(cpu.query(0, 0));
    info.vendor = vendor_name(info.vendor_id);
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
}

// The machine's shape: its counts with their basis, and where each listed
// processor sits when that is known.
struct Shape {
    MachineCounts counts;
    std::optional<Placements> placement;  // one per listed processor
    bool apic_ids_usable = false;         // the APIC IDs follow the placement, so blocks of IDs are copies
};

// The operating system's placement wins when it placed every processor it
// lists, read or not (a live run, or its dump read back): the whole machine,
// whatever this process's affinity. Else the APIC IDs, when the dump holds
// every logical processor its machine had. Else what the first processor
// read declares of its package, or the most it can hold.
Shape machine_shape(const std::vector<Listed> &listed, const std::vector<ProcessorTopology> &topologies,
                    std::size_t first_read, bool all_read) {
    Shape shape;
    Placements os;
    for (const Listed &l : listed) {
        if (l.placement) os.push_back(*l.placement);
    }
    if (os.size() == listed.size()) {
        shape.placement = os_placement(os, listed.size());
        shape.counts = count_packages(*shape.placement, TopologyBasis::os);
        shape.apic_ids_usable = all_read && apic_ids_follow(topologies, *shape.placement);
        return shape;
    }
    if (all_read) {
        std::vector<unsigned> numbers;
        for (const Listed &l : listed) numbers.push_back(l.number);
        if (const auto apic = apic_placement(topologies, numbers)) {
            shape.counts = count_packages(apic->placement, TopologyBasis::apic_ids);
            if (apic->cores_known) {
                shape.placement = apic->placement;
                shape.apic_ids_usable = true;
            } else {
                shape.counts.cores.reset();
            }
            return shape;
        }
    }
    shape.counts = processor_counts(topologies[first_read]);
    return shape;
}

// Which read processor speaks for each listed one: itself when read. For one
// out of reach, the read processor on its core (the core's caches and kind
// are the same); on a part whose cores are all alike, any read processor,
// one in its package first. Empty where none can: a hybrid part's core that
// no read processor shares.
std::vector<std::optional<std::size_t>> speakers(const std::vector<Listed> &listed,
                                                 const std::optional<Placements> &placement, bool hybrid) {
    std::vector<std::optional<std::size_t>> speaker(listed.size());
    std::optional<std::size_t> any;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (!listed[i].cpu) continue;
        speaker[i] = i;
        if (!any) any = i;
    }
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (speaker[i] || !placement) continue;
        const Placement &p = (*placement)[i];
        std::optional<std::size_t> same_package;
        for (std::size_t j = 0; j < listed.size() && !speaker[i]; ++j) {
            if (!listed[j].cpu || (*placement)[j].package != p.package) continue;
            if ((*placement)[j].core == p.core) speaker[i] = j;
            if (!same_package) same_package = j;
        }
        if (!speaker[i] && !hybrid) speaker[i] = same_package ? same_package : any;
    }
    return speaker;
}

// Hybrid parts: the caches of each core type, and the package's caches with
// one entry for a cache several core types share (the same copies). Counts
// per type where every processor's kind and place are known, in the first
// package. Returns the first logical processor of each core type.
std::vector<std::size_t> describe_core_types(const std::vector<std::size_t> &members,
                                             const std::vector<unsigned> &core_types,
                                             const std::vector<ProcessorReport> &reports, const Shape &shape,
                                             bool every_kind_known, const CacheSharingCounter &counter, CpuInfo &info) {
    std::vector<unsigned> member_types;
    std::vector<ProcessorReport> member_reports;
    for (std::size_t i : members) {
        member_types.push_back(core_types[i]);
        member_reports.push_back(reports[i]);
    }
    const bool counted = every_kind_known && shape.placement;
    std::vector<std::size_t> firsts;
    std::vector<std::vector<std::size_t>> groups;
    for (const CoreTypeGroup &g : group_core_types(member_types, member_reports)) {
        std::vector<std::size_t> group;
        for (std::size_t k : g.members) group.push_back(members[k]);
        CoreType type;
        type.type = g.name;
        type.caches = counter.caches({group});
        if (counted) {
            std::set<unsigned> cores;
            unsigned logical = 0;
            for (std::size_t i : group) {
                if ((*shape.placement)[i].package != 0) continue;
                ++logical;
                cores.insert((*shape.placement)[i].core);
            }
            type.cores = static_cast<unsigned>(cores.size());
            type.logical_processors = logical;
            type.topology_basis = shape.counts.basis;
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
    const CpuidView &first = *listed[read.front()].cpu;
    describe_processor(first, info);
    const bool hybrid = is_hybrid(first);

    // What each read logical processor says of itself.
    std::vector<ProcessorReport> reports(listed.size());
    std::vector<ProcessorTopology> topologies(listed.size());
    std::vector<unsigned> core_types(listed.size(), 0);  // hybrid parts only
    for (std::size_t i : read) {
        const CpuidView &cpu = *listed[i].cpu;
        const Identity id = identify(cpu);
        const bool mixed = is_hybrid(cpu);
        reports[i] = {processor_topology(cpu, id, mixed), processor_caches(cpu, id)};
        topologies[i] = reports[i].topology;
        core_types[i] = mixed ? core_type_of(cpu) : 0;
    }

    const Shape shape = machine_shape(listed, topologies, read.front(), read.size() == listed.size());
    info.topology_basis = shape.counts.basis;
    info.packages = shape.counts.packages;
    info.cores = shape.counts.cores;
    info.logical_processors = shape.counts.logical_processors;

    // Processors out of reach take their caches and kind from one that speaks
    // for them, so that sharing and copies describe the whole machine.
    const auto speaker = speakers(listed, shape.placement, hybrid);
    std::vector<std::size_t> members;  // the processors whose caches are known
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (!speaker[i]) continue;
        reports[i] = reports[*speaker[i]];
        core_types[i] = core_types[*speaker[i]];
        members.push_back(i);
    }
    const bool every_kind_known = members.size() == listed.size();
    // Copies are counted over every processor of the machine, or estimated
    // from CPUID where some processor's caches are unknown.
    const std::optional<Placements> sharing = every_kind_known ? shape.placement : std::nullopt;
    const CacheSharingCounter counter(reports, sharing, shape.apic_ids_usable);
    std::vector<const CpuidView *> type_firsts;  // the first read processor of each core type
    if (hybrid) {
        for (std::size_t i :
             describe_core_types(members, core_types, reports, shape, every_kind_known, counter, info)) {
            type_firsts.push_back(listed[*speaker[i]].cpu);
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

CpuInfo decode(const MachineDump &machine) {
    std::vector<std::unique_ptr<CpuidView>> views;
    std::vector<Listed> listed;
    for (const ProcessorDump &p : machine.processors) {
        Listed l;
        l.number = p.number;
        l.placement = p.placement;
        if (!p.cpuid.empty()) {
            views.push_back(std::make_unique<CpuidView>(p.cpuid));
            l.cpu = views.back().get();
        }
        listed.push_back(l);
    }
    return decode_machine(listed);
}

}  // namespace cpuprobe::decode
