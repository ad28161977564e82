// Physical and linear address widths: leaf 0x80000008 EAX, which Intel
// (SDM vol. 2A, CPUID leaf 80000008H) and AMD (APM vol. 3, appendix E,
// Fn8000_0008_EAX) define alike in bits 15:0; AMD adds the guest's
// physical width in bits 23:16.
#pragma once

#include <optional>

#include "decode/identity/identity.h"
#include "model/cpu_details.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

// Empty where the leaf is not answered or its physical width is 0.
std::optional<AddressSizes> address_sizes(const CpuidView &cpu, const Identity &id);

}  // namespace cpuprobe::decode
