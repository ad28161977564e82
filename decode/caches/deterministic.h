// Leaf 4 (Intel, Zhaoxin) and leaf 0x8000001D (AMD, Hygon): one subleaf per
// cache, in the same layout.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "decode/caches/cache_report.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

// The caches the leaf lists and, where the source lacks the subleaf after
// the last one it lists, that subleaf: a dump may have cut the list short
// there (or only left out its closing subleaf, as tools do).
struct DeterministicList {
    std::vector<CacheReport> caches;
    std::optional<uint32_t> unheld_end;
};

// `exact_sharing`: the vendor documents EAX[25:14] as the number of logical
// processors sharing the cache (AMD) rather than a maximum number of IDs (Intel).
DeterministicList deterministic_caches(const CpuidView &cpu, uint32_t leaf, bool exact_sharing);

}  // namespace cpuprobe::decode
