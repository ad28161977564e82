// Leaf 4 (Intel, Zhaoxin) and leaf 0x8000001D (AMD, Hygon): one subleaf per
// cache, in the same layout.
#pragma once

#include <vector>

#include "decode/caches/cache_report.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

// `exact_sharing`: the vendor documents EAX[25:14] as the number of logical
// processors sharing the cache (AMD) rather than a maximum number of IDs (Intel).
std::vector<CacheReport> deterministic_caches(const CpuidView &cpu, uint32_t leaf, bool exact_sharing);

}  // namespace cpuprobe::decode
