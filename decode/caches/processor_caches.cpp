#include "decode/caches/processor_caches.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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

// "the L1i and L2", "the L3": the caches listed from `first` on, or only
// those whose sharers are unknown.
std::string levels_text(const std::vector<CacheReport> &caches, std::size_t first, bool unknown_sharing = false) {
    std::vector<std::string> names;
    for (std::size_t i = first; i < caches.size(); ++i) {
        if (unknown_sharing && caches[i].sharing.scope != CacheSharing::Scope::unknown) continue;
        const Cache &c = caches[i].cache;
        names.push_back("L" + std::to_string(c.level) +
                        (c.type == CacheType::data          ? "d"
                         : c.type == CacheType::instruction ? "i"
                                                            : ""));
    }
    std::sort(names.begin(), names.end());
    std::string text = "the ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    return text;
}

// Whether a dump holds a list of caches (leaf 4, 0x8000001D) without the
// subleaf after its last cache: cut short there, or only without the
// closing subleaf tools never write. A list of no cache is the closing
// subleaf alone (the VIA Nano's leaf 4), never cut.
bool may_be_cut(const DeterministicList &list) { return list.unheld_end.value_or(0) != 0; }

void unknown_beyond_l1(std::vector<CacheReport> &caches) {
    for (CacheReport &r : caches) {
        if (r.cache.level > 1) r.sharing.scope = CacheSharing::Scope::unknown;
    }
}

// A list that may be cut, beside older leaves that describe caches it
// lacks: the dump cut it. `from_older`: where the older leaves' caches
// begin in `caches`.
void warn_if_cut(uint32_t leaf, const DeterministicList &list, const std::vector<CacheReport> &caches,
                 std::size_t from_older, const char *older, std::vector<std::string> &warnings) {
    if (!may_be_cut(list) || caches.size() == from_older) return;
    char where[96];
    std::snprintf(where, sizeof(where), "leaf 0x%x stops after subleaf %u (subleaf %u is not in the dump)", leaf,
                  *list.unheld_end - 1, *list.unheld_end);
    std::string text = where + (": " + levels_text(caches, from_older)) + " come from " + older;
    const std::string unknown = levels_text(caches, from_older, true);
    if (unknown != "the ") text += ", and who shares " + unknown + " is unknown";
    warnings.push_back(text);
}

}  // namespace

std::vector<CacheReport> processor_caches(const CpuidView &cpu, const Identity &id,
                                          std::vector<std::string> &warnings) {
    std::vector<CacheReport> caches;
    const bool leaf4 = cpu.max_leaf() >= 4;
    DeterministicList listed;
    switch (id.vendor) {
        case Vendor::intel: {
            if (leaf4) listed = deterministic_caches(cpu, 4, false);
            add_missing(caches, listed.caches);
            const std::size_t from_older = caches.size();
            // Leaf 2's caches serve one core where leaf 4 is not there to
            // say more (descriptors.cpp); beside a leaf 4 the dump cut
            // short, who shares an L2 or L3 is unknown (Core 2 shares its
            // L2, NetBurst does not). An L1 always serves one core.
            std::vector<CacheReport> descriptors = descriptor_caches(cpu, id);
            if (may_be_cut(listed)) unknown_beyond_l1(descriptors);
            add_missing(caches, descriptors);
            add_missing(caches, extended_leaf_caches(cpu, id));
            warn_if_cut(4, listed, caches, from_older, "leaves 2 and 0x80000006", warnings);
            break;
        }
        case Vendor::amd:
        case Vendor::hygon: {
            const bool topology_extensions =
                bit(cpu.query(0x80000001u, 0).ecx, kTopologyExtensionsBit) && cpu.max_extended_leaf() >= 0x8000001Du;
            if (topology_extensions) {
                listed = deterministic_caches(cpu, 0x8000001Du, true);
                // Before Zen the L3 is the node's (BKDG #42301: Fn8000_001D_EAX_x3
                // counts the node's cores), whose cores need not fill a
                // power-of-two block of IDs: 6 of a 12-core Opteron 6300's.
                for (CacheReport &r : listed.caches) {
                    if (r.cache.level == 3 && id.vendor == Vendor::amd && id.signature.family < 0x17) {
                        r.sharing.scope = CacheSharing::Scope::node;
                    }
                }
                add_missing(caches, listed.caches);
            }
            const std::size_t from_older = caches.size();
            add_missing(caches, extended_leaf_caches(cpu, id));
            warn_if_cut(0x8000001Du, listed, caches, from_older, "leaves 0x80000005 and 0x80000006", warnings);
            break;
        }
        case Vendor::centaur:
        case Vendor::zhaoxin:
        case Vendor::via: {
            // Centaur's own leaves come before leaf 2, whose descriptors the
            // Nano copies from Intel parts rather than describing itself.
            if (leaf4) listed = deterministic_caches(cpu, 4, false);
            add_missing(caches, listed.caches);
            const std::size_t from_older = caches.size();
            add_missing(caches, extended_leaf_caches(cpu, id));
            std::vector<CacheReport> descriptors = descriptor_caches(cpu, id);
            if (may_be_cut(listed)) unknown_beyond_l1(descriptors);
            add_missing(caches, descriptors);
            warn_if_cut(4, listed, caches, from_older, "leaves 0x80000005, 0x80000006 and 2", warnings);
            break;
        }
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
