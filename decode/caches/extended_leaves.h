// Leaves 0x80000005 (L1) and 0x80000006 (L2, L3): AMD's cache descriptions
// from the K5 on, kept alongside 0x8000001D; Hygon, Centaur/VIA and Zhaoxin
// answer them in AMD's layout too. Intel defines the L2 field of 0x80000006
// alike, so that field alone is read for vendors this library does not know.
#pragma once

#include <optional>
#include <vector>

#include "decode/caches/cache_report.h"
#include "decode/identity/identity.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

std::vector<CacheReport> extended_leaf_caches(const CpuidView &cpu, const Identity &id);

// Ways from the 4-bit associativity code of 0x80000006 (and of the L2 TLB
// fields); empty for the codes that give no count (reserved, and 9h: "see
// 0x8000001D"). 0 means fully associative.
std::optional<unsigned> ways_from_code(unsigned code);

}  // namespace cpuprobe::decode
