// Which leaves a processor answers and which vendors define them: the two
// questions every decoder of this wing asks before it reads a field.
#pragma once

#include <cstdint>

#include "decode/identity/identity.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

// The leaf lies within the highest leaf its range reports (bounded as the
// view bounds it) and the source holds an answer for it: a dump may lack a
// leaf its maximum promises, and then what it says is unknown, not zeros.
bool answers(const CpuidView &cpu, uint32_t leaf);

// The basic leaves Intel alone documents (2, 4, 0xA, 0x12, 0x14, 0x18,
// 0x19, 0x1B, 0x1D, 0x1E, 0x24, ...) are read where the vendor follows
// Intel's layout of the basic leaves: Intel, Centaur's designs (VIA,
// Zhaoxin) and vendors this library does not know. AMD and Hygon reserve
// them (AMD APM vol. 3, appendix E.3: only leaves 0-1, 5-7, 0xB, 0xD, 0xF
// and 0x10 are defined there).
constexpr bool intel_basic_leaves(Vendor v) { return !amd_like(v); }

// AMD's own extended leaves (0x8000000A, 0x80000019, 0x8000001F,
// 0x80000020, 0x80000022, ...): AMD and Hygon only; reserved on Intel.
constexpr bool amd_extended_leaves(Vendor v) { return amd_like(v); }

}  // namespace cpuprobe::decode
