// Intel Processor Trace: leaf 0x14 (SDM vol. 2A, CPUID leaf 14H; vol. 3C,
// "Intel Processor Trace"), read where leaf 7.0 EBX bit 25 is set.
#pragma once

#include <optional>

#include "decode/identity/identity.h"
#include "model/cpu_details.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

std::optional<ProcessorTrace> decode_processor_trace(const CpuidView &cpu, const Identity &id);

}  // namespace cpuprobe::decode
