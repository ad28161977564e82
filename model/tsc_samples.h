// The TSC read against a reference counter, as the live readers take it:
// each TSC reading between two counter readings, in a burst at each end of a
// window (decode/clock/tsc_estimate.h turns them into a rate).
#pragma once

#include <cstdint>
#include <vector>

namespace cpuprobe {

// One TSC reading and the counter read just before and just after it.
struct BracketedSample {
    uint64_t counter_before = 0;
    uint64_t tsc = 0;
    uint64_t counter_after = 0;
};

// The bursts at the two ends of a window, each in the order taken.
struct TscSamples {
    std::vector<BracketedSample> start, end;
    uint64_t counter_hz = 0;  // the reference counter's rate
};

// The rate estimated from such samples (decode/clock/tsc_estimate.h).
struct TscEstimate {
    double mhz = 0;  // TSC counts per microsecond of the reference counter
    // A bound on the error of `mhz` relative to the counter, from the widths
    // of the brackets used and the counter's resolution: a bound, not a
    // standard deviation. The counter's own error is not in it.
    double uncertainty_ppm = 0;
    double window_seconds = 0;                    // between the two bursts' centres
    unsigned start_samples = 0, end_samples = 0;  // the tightest samples used at each end
    uint64_t counter_hz = 0;                      // the reference it was measured against
};

}  // namespace cpuprobe
