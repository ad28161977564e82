// Which processor it is within its vendor's line: family, model and
// stepping from leaf 1's EAX.
#pragma once

#include <cstdint>

#include "model/bits.h"

namespace cpuprobe {

// Displayed values, with the extended fields added as the vendors specify
// (SDM vol. 2A, CPUID leaf 01h; APM vol. 3, CPUID Fn0000_0001_EAX): family
// 0Fh adds the extended family EAX[27:20]; families 6 and up add the
// extended model EAX[19:16] above the model EAX[7:4].
struct Signature {
    unsigned family = 0, model = 0, stepping = 0;
};

constexpr Signature decode_signature(uint32_t leaf1_eax) {
    const unsigned base_family = bits(leaf1_eax, 11, 8);
    const unsigned base_model = bits(leaf1_eax, 7, 4);
    Signature s;
    s.stepping = bits(leaf1_eax, 3, 0);
    s.family = base_family == 0xF ? base_family + bits(leaf1_eax, 27, 20) : base_family;
    s.model = base_family >= 0x6 ? base_model + (bits(leaf1_eax, 19, 16) << 4) : base_model;
    return s;
}

}  // namespace cpuprobe
