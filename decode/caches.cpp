#include "caches.h"

#include "identity.h"

namespace cpuprobe::decode {
namespace {

constexpr uint32_t kTopologyExtensionsBit = 1u << 22;  // leaf 0x80000001 ECX
constexpr unsigned kMaxCaches = 16;

}  // namespace

const char *cache_type_name(CacheType type) {
    switch (type) {
        case CacheType::data: return "data";
        case CacheType::instruction: return "instruction";
        case CacheType::unified: break;
    }
    return "unified";
}

// Intel describes its caches in leaf 4, AMD (with topology extensions) in
// 0x8000001D; both use the same layout.
std::vector<Cache> decode_caches(const CpuidView &cpu) {
    const Registers leaf0 = cpu.query(0, 0);
    const Vendor vendor = vendor_of(register_text(leaf0.ebx, leaf0.edx, leaf0.ecx));
    uint32_t leaf = 4;
    if (vendor == Vendor::amd || vendor == Vendor::hygon) {
        if (!(cpu.query(0x80000001u, 0).ecx & kTopologyExtensionsBit)) return {};
        leaf = 0x8000001Du;
    }
    std::vector<Cache> result;
    for (uint32_t sub = 0; sub < kMaxCaches; ++sub) {
        const Registers r = cpu.query(leaf, sub);
        const unsigned type = r.eax & 0x1F;
        if (type == 0) break;
        if (type > 3) continue;
        Cache c;
        c.level = (r.eax >> 5) & 7;
        c.type = type == 1 ? CacheType::data : type == 2 ? CacheType::instruction : CacheType::unified;
        const bool fully_associative = r.eax >> 9 & 1;
        const unsigned ways = ((r.ebx >> 22) & 0x3FF) + 1;
        const unsigned partitions = ((r.ebx >> 12) & 0x3FF) + 1;
        const unsigned line = (r.ebx & 0xFFF) + 1;
        const uint64_t sets = uint64_t(r.ecx) + 1;
        c.size_bytes = uint64_t(ways) * partitions * line * sets;
        c.line_bytes = line;
        c.ways = fully_associative ? 0 : ways;
        c.shared_by = ((r.eax >> 14) & 0xFFF) + 1;
        result.push_back(c);
    }
    return result;
}

}  // namespace cpuprobe::decode
