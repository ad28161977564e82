// One burst of bracketed TSC readings: each TSC reading taken between two
// readings of a reference clock, so the instant it belongs to is known to
// lie inside its bracket (decode/clock/tsc_estimate.h keeps only each
// burst's tightest). Both platforms' clocks take a burst just before and
// just after the second they measure.
#pragma once

#include <cstddef>
#include <vector>

#include "model/tsc_samples.h"

namespace cpuprobe::live {

// Readings per burst: about 1 ms under Wine, where a performance counter
// read takes some 110 ns and about one bracket in sixty falls within a
// single tick, and less on Linux, where clock_gettime through the vDSO
// takes some 20 to 50 ns; enough for dozens of the tightest at each end, and
// no time to speak of.
constexpr std::size_t kBurstSamples = 4096;

// `read_tsc` and `read_reference` are called in that order, reference,
// TSC, reference, for every sample; the memory is touched before, not
// during, the readings.
template <typename ReadTsc, typename ReadReference>
void take_burst(std::vector<BracketedSample> &into, ReadTsc read_tsc, ReadReference read_reference) {
    into.assign(kBurstSamples, {});
    for (BracketedSample &s : into) {
        s.counter_before = read_reference();
        s.tsc = read_tsc();
        s.counter_after = read_reference();
    }
}

}  // namespace cpuprobe::live
