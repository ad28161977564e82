// The vector and matrix units: AVX-512's vector lengths (leaf 7.0 EBX),
// AVX10's version and lengths (leaf 7.1 EDX bit 19, leaf 0x24) and AMX's
// tile palettes and TMUL limits (leaves 0x1D, 0x1E): Intel SDM vol. 2A,
// CPUID leaves 07H, 1DH, 1EH and 24H. AMD defines AVX-512's bits of leaf 7
// alike and none of the other leaves.
#pragma once

#include <optional>

#include "decode/identity/identity.h"
#include "model/cpu_details.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

VectorUnits decode_vector_units(const CpuidView &cpu, const Identity &id);

// Read where leaf 7.0 EDX bit 24 (AMX-TILE) is set and leaf 0x1D answers.
std::optional<Amx> decode_amx(const CpuidView &cpu, const Identity &id);

}  // namespace cpuprobe::decode
