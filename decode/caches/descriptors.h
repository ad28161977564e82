// Leaf 2: Intel's one-byte cache and TLB descriptors, the only cache
// description of the P6 and NetBurst processors before leaf 4, and one that
// other makers' parts copy (the Nano, the x86 emulation of ARM machines).
#pragma once

#include <vector>

#include "decode/caches/cache_report.h"
#include "decode/identity/identity.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

// The caches leaf 2 names. TLBs, prefetch hints and trace caches (whose
// size counts micro-ops, not bytes) are left out.
std::vector<CacheReport> descriptor_caches(const CpuidView &cpu, const Identity &id);

}  // namespace cpuprobe::decode
