// Thermal and power management: leaf 6 (SDM vol. 2A, CPUID leaf 06H; AMD
// APM vol. 3, appendix E, Fn0000_0006, which defines a few of its bits) and
// 0x80000007 EDX (AMD's power management features; Intel defines bit 8,
// the invariant TSC, alone).
#pragma once

#include <optional>

#include "decode/identity/identity.h"
#include "model/cpu_details.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

// Empty where neither leaf is answered.
std::optional<PowerManagement> decode_power(const CpuidView &cpu, const Identity &id);

}  // namespace cpuprobe::decode
