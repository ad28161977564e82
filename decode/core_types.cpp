#include "core_types.h"

#include "cpuid/bits.h"
#include "cpuid/vendor.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

namespace cpuprobe::decode {
namespace {

constexpr unsigned kHybridBit = 15;                     // leaf 7 EDX: the package mixes kinds of cores
constexpr uint32_t kAmdTopologyLeaf = 0x80000026u;      // AMD's extended topology, one subleaf per level
constexpr unsigned kAmdHeterogeneousBit = 30;           // its EAX: the level's cores are not all alike
constexpr unsigned kAtom = 0x20, kCore = 0x40;          // leaf 0x1A EAX[31:24]
constexpr unsigned kAmdPerformance = kAmdCoreType + 0;  // 0x80000026 EBX[31:28]
constexpr unsigned kAmdEfficiency = kAmdCoreType + 1;

bool amd_topology_leaf(const CpuidView &cpu) {
    return amd_like(vendor_of(vendor_id(cpu.query(0, 0)))) && cpu.max_extended_leaf() >= kAmdTopologyLeaf;
}

// Performance first, then efficiency, then the rest.
int rank(unsigned type) {
    if (type == kCore || type == kAmdPerformance) return 0;
    if (type == kAtom || type == kAmdEfficiency) return 1;
    return 2;
}

}  // namespace

bool is_hybrid(const CpuidView &cpu) {
    if (cpu.max_leaf() >= 7 && bit(cpu.query(7, 0).edx, kHybridBit)) return true;
    return amd_topology_leaf(cpu) && bit(cpu.query(kAmdTopologyLeaf, 0).eax, kAmdHeterogeneousBit);
}

unsigned core_type_of(const CpuidView &cpu) {
    if (amd_topology_leaf(cpu)) return kAmdCoreType + bits(cpu.query(kAmdTopologyLeaf, 0).ebx, 31, 28);
    return cpu.max_leaf() >= 0x1A ? bits(cpu.query(0x1A, 0).eax, 31, 24) : 0;
}

std::string core_type_name(unsigned type) {
    if (rank(type) == 0) return "performance";
    if (rank(type) == 1) return "efficiency";
    char name[16];
    if (type >= kAmdCoreType) {
        std::snprintf(name, sizeof(name), "AMD type %u", (type - kAmdCoreType) & 0xFu);
    } else {
        std::snprintf(name, sizeof(name), "type 0x%02x", type & 0xFFu);
    }
    return name;
}

std::vector<CoreTypeGroup> group_core_types(const std::vector<unsigned> &core_types,
                                            const std::vector<ProcessorReport> &processors) {
    using Shape = std::tuple<unsigned, CacheType, uint64_t, std::optional<unsigned>, std::optional<unsigned>>;
    struct Group {
        unsigned type = 0;
        unsigned top_level = 0;  // the highest cache level its cores see
        std::vector<std::size_t> members;
    };
    std::map<std::pair<unsigned, std::set<Shape>>, std::size_t> index;
    std::vector<Group> groups;
    for (std::size_t i = 0; i < processors.size() && i < core_types.size(); ++i) {
        std::set<Shape> shapes;
        unsigned top = 0;
        for (const CacheReport &r : processors[i].caches) {
            const Cache &c = r.cache;
            shapes.insert({c.level, c.type, c.size_bytes, c.ways, c.line_bytes});
            top = std::max(top, c.level);
        }
        const auto key = std::make_pair(core_types[i], shapes);
        auto found = index.find(key);
        if (found == index.end()) {
            found = index.emplace(key, groups.size()).first;
            groups.push_back({core_types[i], top, {}});
        }
        groups[found->second].members.push_back(i);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) {
        if (rank(a.type) != rank(b.type)) return rank(a.type) < rank(b.type);
        return a.type != b.type ? a.type > b.type : a.top_level > b.top_level;
    });

    std::vector<CoreTypeGroup> named;
    for (const Group &g : groups) {
        const bool lacks_outer_level = std::any_of(groups.begin(), groups.end(), [&](const Group &other) {
            return other.type == g.type && other.top_level > g.top_level;
        });
        named.push_back({(lacks_outer_level ? "low-power " : "") + core_type_name(g.type), g.members});
    }
    return named;
}

}  // namespace cpuprobe::decode
