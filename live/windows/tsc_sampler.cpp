#include "live/windows/tsc_sampler.h"

#include <windows.h>

#include "live/tsc_burst.h"

namespace cpuprobe::live {

uint64_t read_performance_counter() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<uint64_t>(now.QuadPart);
}

uint64_t performance_counter_hz() {
    LARGE_INTEGER frequency{};
    return QueryPerformanceFrequency(&frequency) ? static_cast<uint64_t>(frequency.QuadPart) : 0;
}

TscSampler::TscSampler(CPUPROBE_RDTSC_FN rdtsc, CounterReader read_counter, uint64_t counter_hz)
    : rdtsc_(rdtsc), read_counter_(read_counter) {
    samples_.counter_hz = counter_hz;
}

void TscSampler::burst(std::vector<BracketedSample> &into) const { take_burst(into, rdtsc_, read_counter_); }

}  // namespace cpuprobe::live
