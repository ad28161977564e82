// The bracketed TSC estimate worked by hand on bursts small enough to follow:
// the tightest samples of each end averaged (one at the start, two at the
// end, of different widths), each bracket's instant at its centre.
#include <gtest/gtest.h>

#include "decode/clock/tsc_estimate.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::BracketedSample;

TEST(TscEstimateMeans, TheTightestSamplesOfEachEndAreAveragedAtTheirCentres) {
    cpuprobe::TscSamples samples;
    samples.counter_hz = 1000000;  // one count a microsecond
    // Start: widths 2 and 3; the first alone is tightest, centred at
    // 0 + (2 + 1) / 2 = 1.5 with TSC 0.
    samples.start = {BracketedSample{0, 0, 2}, BracketedSample{10, 100, 13}};
    // End: both of width 0, centred at 1000.5 and 1010.5 (mean 1005.5),
    // TSC 3000 and 3020 (mean 3010).
    samples.end = {BracketedSample{1000, 3000, 1000}, BracketedSample{1010, 3020, 1010}};
    const auto estimate = cpuprobe::decode::estimate_tsc_rate(samples);
    ASSERT_TRUE(estimate.has_value());
    // 3010 ticks in 1004 us, known to 1.5 + 0.5 counts.
    EXPECT_NEAR(estimate->mhz, 3010.0 / 1004.0, 1e-12);
    EXPECT_NEAR(estimate->window_seconds, 1004e-6, 1e-15);
    EXPECT_NEAR(estimate->uncertainty_ppm, 2.0 / 1002.0 * 1e6, 1e-6);
    EXPECT_EQ(estimate->start_samples, 1u);
    EXPECT_EQ(estimate->end_samples, 2u);
}

}  // namespace
}  // namespace cpuprobe_test
