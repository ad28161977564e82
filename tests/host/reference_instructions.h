// The compiler's own CPUID and RDTSC, inline in the test, to hold the DLL's
// answers against.
#pragma once

#include <stdint.h>

#include <array>

#if defined(_MSC_VER)
#include <intrin.h>
#else
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace cpuprobe_test {

inline std::array<uint32_t, 4> reference_cpuid(uint32_t leaf, uint32_t subleaf) {
    std::array<uint32_t, 4> r{};
#if defined(_MSC_VER)
    __cpuidex(reinterpret_cast<int *>(r.data()), static_cast<int>(leaf), static_cast<int>(subleaf));
#else
    __cpuid_count(leaf, subleaf, r[0], r[1], r[2], r[3]);
#endif
    return r;
}

inline uint64_t reference_rdtsc() { return __rdtsc(); }

}  // namespace cpuprobe_test
