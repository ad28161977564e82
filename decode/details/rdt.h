// Resource monitoring and allocation: Intel's Resource Director Technology
// (SDM vol. 2A, CPUID leaves 0FH and 10H; vol. 3B, chapter 18) and AMD's
// Platform QoS, which defines leaves 0xF and 0x10.1 alike and its bandwidth
// allocation in 0x80000020.1 (APM vol. 3, appendix E, Fn0000_000F,
// Fn0000_0010, Fn8000_0020).
#pragma once

#include <optional>

#include "decode/identity/identity.h"
#include "model/cpu_details.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

// Where leaf 7.0 EBX bit 12 (monitoring) or 15 (allocation) is set.
std::optional<Rdt> decode_rdt(const CpuidView &cpu, const Identity &id);

}  // namespace cpuprobe::decode
