// Hybrid parts: which kind of core a logical processor belongs to.
#pragma once

#include <string>

#include "cpuid_view.h"

namespace cpuprobe::decode {

// Leaf 7 EDX bit 15: the package mixes kinds of cores.
bool is_hybrid(const CpuidView &cpu);

// Leaf 0x1A EAX[31:24]: 0x20 Intel Atom, 0x40 Intel Core; 0 when not given.
unsigned core_type_of(const CpuidView &cpu);

// "performance", "efficiency", or "type 0xNN".
std::string core_type_name(unsigned type);

}  // namespace cpuprobe::decode
