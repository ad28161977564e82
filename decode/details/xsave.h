// The XSAVE layout: leaf 0xD (Intel SDM vol. 2A, CPUID leaf 0DH, and vol. 1,
// 13.1-13.4; AMD APM vol. 3, appendix E, Fn0000_000D), which both vendors define
// alike. Read where leaf 1 ECX bit 26 (XSAVE) is set.
#pragma once

#include <optional>

#include "decode/identity/identity.h"
#include "model/cpu_details.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

std::optional<Xsave> decode_xsave(const CpuidView &cpu, const Identity &id);

// The name of state component n (SDM vol. 1, 13.1; AMD's LWP at 62),
// "component N" for one neither vendor documents.
std::string xsave_component_name(unsigned index);

}  // namespace cpuprobe::decode
