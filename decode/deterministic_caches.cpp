#include "deterministic_caches.h"

namespace cpuprobe::decode {
namespace {

// A list ends with a subleaf of type 0; this bounds a broken one.
constexpr uint32_t kMaxSubleaves = 32;

enum : unsigned { kNull = 0, kData = 1, kInstruction = 2, kUnified = 3 };  // EAX[4:0]

}  // namespace

std::vector<CacheReport> deterministic_caches(const CpuidView &cpu, uint32_t leaf, bool exact_sharing) {
    std::vector<CacheReport> caches;
    for (uint32_t sub = 0; sub < kMaxSubleaves; ++sub) {
        const Registers r = cpu.query(leaf, sub);
        const unsigned type = r.eax & 0x1F;
        if (type == kNull) break;
        if (type > kUnified) continue;  // reserved types: nothing we can name
        const unsigned level = (r.eax >> 5) & 7;
        const unsigned ways = ((r.ebx >> 22) & 0x3FF) + 1;
        const unsigned partitions = ((r.ebx >> 12) & 0x3FF) + 1;
        const unsigned line = (r.ebx & 0xFFF) + 1;
        const uint64_t sets = uint64_t(r.ecx) + 1;
        if (level == 0) continue;

        CacheReport report;
        Cache &c = report.cache;
        c.level = level;
        c.type = type == kData ? CacheType::data : type == kInstruction ? CacheType::instruction : CacheType::unified;
        c.size_bytes = uint64_t(ways) * partitions * line * sets;
        c.line_bytes = line;
        c.ways = (r.eax >> 9 & 1) ? 0 : ways;  // EAX[9]: fully associative
        report.sharing.scope = CacheSharing::Scope::ids;
        report.sharing.ids = ((r.eax >> 14) & 0xFFF) + 1;
        report.sharing.exact = exact_sharing;
        caches.push_back(report);
    }
    return caches;
}

}  // namespace cpuprobe::decode
