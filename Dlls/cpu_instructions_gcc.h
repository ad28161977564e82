// CPUID and RDTSC for GCC and Clang.
#pragma once

#include <cpuid.h>
#include <stdint.h>
#include <x86intrin.h>

namespace cpuprobe {

// __cpuid_count is the bare instruction; __get_cpuid_count would compare the
// leaf with the highest one first and answer zeros instead of the processor.
inline void execute_cpuid(uint32_t leaf, uint32_t subleaf, uint32_t out[4]) {
    uint32_t a, b, c, d;
    __cpuid_count(leaf, subleaf, a, b, c, d);
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}

// No lfence: callers who want serialisation add it themselves.
inline uint64_t read_time_stamp_counter() { return __rdtsc(); }

}  // namespace cpuprobe
