#include "decode/caches/deterministic.h"

#include "model/bits.h"

namespace cpuprobe::decode {
namespace {

// A list ends with a subleaf of type 0; this bounds a broken one.
constexpr uint32_t kMaxSubleaves = 32;

enum : unsigned { kNull = 0, kData = 1, kInstruction = 2, kUnified = 3 };  // cache_type_field()

}  // namespace

DeterministicList deterministic_caches(const CpuidView &cpu, uint32_t leaf, bool exact_sharing) {
    DeterministicList list;
    std::vector<CacheReport> &caches = list.caches;
    for (uint32_t sub = 0; sub < kMaxSubleaves; ++sub) {
        const Registers r = cpu.query(leaf, sub);
        const unsigned type = cache_type_field(r.eax);
        if (type == kNull) {
            if (!cpu.holds(leaf, sub)) list.unheld_end = sub;
            break;
        }
        if (type > kUnified) continue;  // reserved types: nothing we can name
        const unsigned level = bits(r.eax, 7, 5);
        const unsigned ways = bits(r.ebx, 31, 22) + 1;
        const unsigned partitions = bits(r.ebx, 21, 12) + 1;
        const unsigned line = bits(r.ebx, 11, 0) + 1;
        const uint64_t sets = uint64_t(r.ecx) + 1;
        if (level == 0) continue;

        CacheReport report;
        Cache &c = report.cache;
        c.level = level;
        c.type = type == kData ? CacheType::data : type == kInstruction ? CacheType::instruction : CacheType::unified;
        c.size_bytes = uint64_t(ways) * partitions * line * sets;
        c.line_bytes = line;
        c.ways = bit(r.eax, 9) ? 0 : ways;  // EAX[9]: fully associative
        report.sharing.scope = CacheSharing::Scope::ids;
        report.sharing.ids = bits(r.eax, 25, 14) + 1;
        report.sharing.exact = exact_sharing;
        caches.push_back(report);
    }
    return list;
}

}  // namespace cpuprobe::decode
