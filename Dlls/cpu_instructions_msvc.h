// CPUID and RDTSC for MSVC and clang-cl.
#pragma once

#include <intrin.h>
#include <stdint.h>

namespace cpuprobe {

// __cpuidex, not __cpuid: the latter leaves ECX undefined, and leaves such
// as 4, 7 and 0xB answer for whatever subleaf ECX holds.
inline void execute_cpuid(uint32_t leaf, uint32_t subleaf, uint32_t out[4]) {
    int regs[4];
    __cpuidex(regs, static_cast<int>(leaf), static_cast<int>(subleaf));
    out[0] = static_cast<uint32_t>(regs[0]);
    out[1] = static_cast<uint32_t>(regs[1]);
    out[2] = static_cast<uint32_t>(regs[2]);
    out[3] = static_cast<uint32_t>(regs[3]);
}

inline uint64_t read_time_stamp_counter() { return __rdtsc(); }

}  // namespace cpuprobe
