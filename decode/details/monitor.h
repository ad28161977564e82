// MONITOR/MWAIT: leaf 5 (SDM vol. 2A, CPUID leaf 05H; AMD APM vol. 3,
// appendix E, Fn0000_0005, which defines EAX-ECX alike and reserves EDX),
// read where leaf 1 ECX bit 3 (MONITOR) is set.
#pragma once

#include <optional>

#include "decode/identity/identity.h"
#include "model/cpu_details.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

std::optional<MonitorMwait> decode_monitor(const CpuidView &cpu, const Identity &id);

}  // namespace cpuprobe::decode
