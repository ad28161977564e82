#include "live/windows/tsc_sampler.h"

#include <windows.h>

namespace cpuprobe::live {
namespace {

// Readings per burst: about 1 ms under Wine, where a counter read takes some
// 110 ns and about one bracket in sixty falls within a single tick; enough
// for dozens of the tightest at each end, and no time to speak of.
constexpr std::size_t kBurstSamples = 4096;

}  // namespace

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

void TscSampler::burst(std::vector<BracketedSample> &into) const {
    into.assign(kBurstSamples, {});  // memory touched before, not during, the readings
    for (BracketedSample &s : into) {
        s.counter_before = read_counter_();
        s.tsc = rdtsc_();
        s.counter_after = read_counter_();
    }
}

}  // namespace cpuprobe::live
