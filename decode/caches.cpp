#include "caches.h"

#include <algorithm>

#include "cache_descriptors.h"
#include "deterministic_caches.h"
#include "extended_cache_leaves.h"

namespace cpuprobe::decode {
namespace {

constexpr uint32_t kTopologyExtensionsBit = 1u << 22;  // leaf 0x80000001 ECX: 0x8000001D is defined

void add_missing(std::vector<CacheReport> &caches, const std::vector<CacheReport> &more) {
    for (const CacheReport &r : more) {
        const bool known = std::any_of(caches.begin(), caches.end(), [&](const CacheReport &c) {
            return c.cache.level == r.cache.level && c.cache.type == r.cache.type;
        });
        if (!known) caches.push_back(r);
    }
}

}  // namespace

const char *cache_type_name(CacheType type) {
    switch (type) {
        case CacheType::data: return "data";
        case CacheType::instruction: return "instruction";
        case CacheType::unified: break;
    }
    return "unified";
}

bool same_shape(const Cache &a, const Cache &b) {
    return a.level == b.level && a.type == b.type && a.size_bytes == b.size_bytes && a.ways == b.ways &&
           a.line_bytes == b.line_bytes;
}

std::vector<CacheReport> processor_caches(const CpuidView &cpu, const Identity &id) {
    std::vector<CacheReport> caches;
    const bool leaf4 = cpu.max_leaf() >= 4;
    switch (id.vendor) {
        case Vendor::intel:
            if (leaf4) add_missing(caches, deterministic_caches(cpu, 4, false));
            add_missing(caches, descriptor_caches(cpu, id));
            add_missing(caches, extended_leaf_caches(cpu, id));
            break;
        case Vendor::amd:
        case Vendor::hygon:
            if (cpu.query(0x80000001u, 0).ecx & kTopologyExtensionsBit) {
                add_missing(caches, deterministic_caches(cpu, 0x8000001Du, true));
            }
            add_missing(caches, extended_leaf_caches(cpu, id));
            break;
        case Vendor::centaur:
        case Vendor::zhaoxin:
        case Vendor::via:
            // Centaur's own leaves come before leaf 2, whose descriptors the
            // Nano copies from Intel parts rather than describing itself.
            if (leaf4) add_missing(caches, deterministic_caches(cpu, 4, false));
            add_missing(caches, extended_leaf_caches(cpu, id));
            add_missing(caches, descriptor_caches(cpu, id));
            break;
        case Vendor::other: break;  // no layout is known to hold for other vendors
    }
    std::sort(caches.begin(), caches.end(), [](const CacheReport &a, const CacheReport &b) {
        return a.cache.level != b.cache.level ? a.cache.level < b.cache.level : a.cache.type < b.cache.type;
    });
    return caches;
}

}  // namespace cpuprobe::decode
