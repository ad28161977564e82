// Bracketed readings of the TSC through the DLL's rdtsc export against a
// reference counter (the performance counter): a burst to open a window and
// one to close it. Whatever runs in between, a sleep or ProcSpeedCalc's own
// second, costs nothing in accuracy: only each burst's tightest readings
// count (decode/clock/tsc_estimate.h).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cpuprobe.h"
#include "model/tsc_samples.h"

namespace cpuprobe::live {

using CounterReader = uint64_t (*)();

// QueryPerformanceCounter, and QueryPerformanceFrequency (0 when the system
// has no high-resolution counter).
uint64_t read_performance_counter();
uint64_t performance_counter_hz();

class TscSampler {
public:
    TscSampler(CPUPROBE_RDTSC_FN rdtsc, CounterReader read_counter, uint64_t counter_hz);

    void open() { burst(samples_.start); }
    void close() { burst(samples_.end); }

    const TscSamples &samples() const { return samples_; }

private:
    void burst(std::vector<BracketedSample> &into) const;

    CPUPROBE_RDTSC_FN rdtsc_;
    CounterReader read_counter_;
    TscSamples samples_;
};

}  // namespace cpuprobe::live
