#include "decode/machine/core_types.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

namespace cpuprobe::decode {
namespace {

constexpr unsigned kAtom = 0x20, kCore = 0x40;          // leaf 0x1A EAX[31:24]
constexpr unsigned kAmdPerformance = kAmdCoreType + 0;  // 0x80000026 EBX[31:28]
constexpr unsigned kAmdEfficiency = kAmdCoreType + 1;

// Performance first, then efficiency, then the rest.
int rank(unsigned type) {
    if (type == kCore || type == kAmdPerformance) return 0;
    if (type == kAtom || type == kAmdEfficiency) return 1;
    return 2;
}

}  // namespace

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

std::vector<CoreTypeGroup> group_core_types(const std::vector<ProcessorReport> &processors) {
    // A cache as same_shape() compares them: level, type, size, ways, line.
    using CacheShape = std::tuple<unsigned, CacheType, uint64_t, std::optional<unsigned>, std::optional<unsigned>>;
    struct Group {
        unsigned type = 0;
        unsigned top_level = 0;  // the highest cache level its cores see
        std::vector<std::size_t> members;
    };
    std::map<std::pair<unsigned, std::set<CacheShape>>, std::size_t> index;
    std::vector<Group> groups;
    for (std::size_t i = 0; i < processors.size(); ++i) {
        const unsigned type = processors[i].identity.core_type();
        std::set<CacheShape> shapes;
        unsigned top = 0;
        for (const CacheReport &r : processors[i].caches) {
            const Cache &c = r.cache;
            shapes.insert({c.level, c.type, c.size_bytes, c.ways, c.line_bytes});
            top = std::max(top, c.level);
        }
        const auto key = std::make_pair(type, shapes);
        auto found = index.find(key);
        if (found == index.end()) {
            found = index.emplace(key, groups.size()).first;
            groups.push_back({type, top, {}});
        }
        groups[found->second].members.push_back(i);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) {
        if (rank(a.type) != rank(b.type)) return rank(a.type) < rank(b.type);
        return a.type != b.type ? a.type > b.type : a.top_level > b.top_level;
    });

    // Efficiency cores that do not reach the highest level the package's
    // cores see are its low-power ones: beside efficiency cores with an L3
    // (Meteor Lake), or as the only efficiency cores, whose leaf 4 stops at
    // their L2 (Lunar Lake's Skymont cores, "Low Power Efficient-cores" on
    // ARK; hwloc names Atom cores without an L3 so). A group whose caches
    // are unknown (top level 0) says nothing either way.
    unsigned package_top = 0;
    for (const Group &g : groups) package_top = std::max(package_top, g.top_level);
    std::vector<CoreTypeGroup> named;
    for (const Group &g : groups) {
        const bool lacks_outer_level =
            std::any_of(groups.begin(), groups.end(),
                        [&](const Group &other) { return other.type == g.type && other.top_level > g.top_level; }) ||
            (rank(g.type) == 1 && g.top_level != 0 && g.top_level < package_top);
        named.push_back({(lacks_outer_level ? "low-power " : "") + core_type_name(g.type), g.members});
    }
    return named;
}

}  // namespace cpuprobe::decode
