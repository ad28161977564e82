#include "core_types.h"

#include <cstdio>

namespace cpuprobe::decode {
namespace {

constexpr uint32_t kHybridBit = 1u << 15;  // leaf 7 EDX
constexpr unsigned kAtom = 0x20, kCore = 0x40;

}  // namespace

bool is_hybrid(const CpuidView &cpu) { return cpu.max_leaf() >= 7 && (cpu.query(7, 0).edx & kHybridBit); }

unsigned core_type_of(const CpuidView &cpu) { return cpu.max_leaf() >= 0x1A ? cpu.query(0x1A, 0).eax >> 24 : 0; }

std::string core_type_name(unsigned type) {
    if (type == kCore) return "performance";
    if (type == kAtom) return "efficiency";
    char name[16];
    std::snprintf(name, sizeof(name), "type 0x%02x", type & 0xFFu);
    return name;
}

}  // namespace cpuprobe::decode
