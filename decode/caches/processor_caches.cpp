#include "decode/caches/processor_caches.h"

#include <algorithm>
#include <string>

#include "decode/caches/descriptors.h"
#include "decode/caches/deterministic.h"
#include "decode/caches/extended_leaves.h"
#include "model/bits.h"

namespace cpuprobe::decode {
namespace {

void add_missing(std::vector<CacheReport> &caches, const std::vector<CacheReport> &more) {
    for (const CacheReport &r : more) {
        const bool known = std::any_of(caches.begin(), caches.end(),
                                       [&](const CacheReport &c) { return same_level_and_type(c.cache, r.cache); });
        if (!known) caches.push_back(r);
    }
}

}  // namespace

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
            if (bit(cpu.query(0x80000001u, 0).ecx, kTopologyExtensionsBit)) {
                std::vector<CacheReport> listed = deterministic_caches(cpu, 0x8000001Du, true);
                // Before Zen the L3 is the node's (BKDG #42301: Fn8000_001D_EAX_x3
                // counts the node's cores), whose cores need not fill a
                // power-of-two block of IDs: 6 of a 12-core Opteron 6300's.
                for (CacheReport &r : listed) {
                    if (r.cache.level == 3 && id.vendor == Vendor::amd && id.signature.family < 0x17) {
                        r.sharing.scope = CacheSharing::Scope::node;
                    }
                }
                add_missing(caches, listed);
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
        case Vendor::other:
            // What Intel and AMD document alike: leaf 2's descriptors and the
            // L2 field of 0x80000006 (ARM machines' x86 emulation gives both).
            // Cyrix and its heir, National Semiconductor's Geode, fill leaf 2
            // with descriptors of their own: 70h a TLB, 80h a 16 KB L1 cache,
            // where Intel's table reads a trace cache and a 512 KB L2.
            if (!cyrix_vendor(id.vendor_id)) add_missing(caches, descriptor_caches(cpu, id));
            add_missing(caches, extended_leaf_caches(cpu, id));
            break;
    }
    std::sort(caches.begin(), caches.end(),
              [](const CacheReport &a, const CacheReport &b) { return level_then_type(a.cache, b.cache); });
    return caches;
}

}  // namespace cpuprobe::decode
