#include "call_cost.h"

#include <cpuid.h>
#include <x86intrin.h>

#include <vector>

namespace bench {
namespace {

constexpr int kBatches = 301;         // odd, so the median is a sample
constexpr int kRdtscPerBatch = 2000;  // RDTSC is ~20-40 ticks: long batches hide the bracket
constexpr int kCpuidPerBatch = 200;   // CPUID may trap to a hypervisor: ~1-2 us each

// LFENCE keeps the bracketing reads from drifting into the batch.
inline uint64_t fenced_tsc() {
    _mm_lfence();
    const uint64_t t = __rdtsc();
    _mm_lfence();
    return t;
}

template <typename Body>
double ticks_per_call(int calls, Body body) {
    const uint64_t start = fenced_tsc();
    for (int i = 0; i < calls; ++i) body();
    return double(fenced_tsc() - start) / calls;
}

template <typename ViaDll, typename Inline>
CallCost compare(int calls, ViaDll via_dll, Inline inline_body) {
    std::vector<double> dll, in, ratio;
    for (int batch = 0; batch < kBatches; ++batch) {
        // Alternate which goes first so neither always gets the warm caches.
        double a, b;
        if (batch % 2) {
            a = ticks_per_call(calls, via_dll);
            b = ticks_per_call(calls, inline_body);
        } else {
            b = ticks_per_call(calls, inline_body);
            a = ticks_per_call(calls, via_dll);
        }
        dll.push_back(a);
        in.push_back(b);
        ratio.push_back(a / b);
    }
    return {summarize(dll), summarize(in), summarize(ratio)};
}

}  // namespace

CallCost measure_rdtsc_cost(CPUPROBE_RDTSC_FN rdtsc) {
    volatile uint64_t sink = 0;
    return compare(
        kRdtscPerBatch, [&] { sink = rdtsc(); }, [&] { sink = __rdtsc(); });
}

CallCost measure_cpuid_cost(CPUPROBE_CPUID_FN cpuid, uint32_t leaf) {
    volatile uint32_t sink = 0;
    return compare(
        kCpuidPerBatch,
        [&] {
            CpuidRegisters regs{leaf, 0, 0, 0};
            cpuid(&regs);
            sink = regs.eax ^ regs.ebx ^ regs.ecx ^ regs.edx;
        },
        [&] {
            uint32_t a, b, c, d;
            __cpuid_count(leaf, 0, a, b, c, d);
            sink = a ^ b ^ c ^ d;
        });
}

}  // namespace bench
