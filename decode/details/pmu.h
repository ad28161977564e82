// Performance monitoring: Intel's architectural PMU, leaf 0xA (SDM vol.
// 2A, CPUID leaf 0AH; vol. 3B, "Architectural Performance Monitoring"),
// which Zhaoxin's parts follow; AMD's 0x80000022 (APM vol. 3, appendix E,
// Fn8000_0022: PerfMonV2) and, before it, the counter extensions of
// 0x80000001 ECX (APM vol. 2, chapter 13, "Performance Counters":
// PerfCtrExtCore gives six core counters, PerfCtrExtNB four northbridge
// counters).
#pragma once

#include <optional>

#include "decode/identity/identity.h"
#include "model/cpu_details.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

std::optional<PerformanceMonitoring> decode_pmu(const CpuidView &cpu, const Identity &id);

}  // namespace cpuprobe::decode
