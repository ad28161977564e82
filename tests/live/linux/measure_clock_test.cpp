// The TSC's rate measured live on Linux: against CLOCK_MONOTONIC_RAW, with
// no ProcSpeedCalc to ask, beside the kernel's own figure where it gives
// one, and the thread's affinity given back.
#include <gtest/gtest.h>

#include <cmath>

#include "live/linux/kernel_tsc_rate.h"
#include "live/linux/pinned_thread.h"
#include "live/live.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::Measurement;

TEST(MeasureClock, BracketsTheTscAgainstTheRawMonotonicClock) {
    const std::vector<unsigned> before = cpuprobe::live::allowed_cpus();
    Measurement clock;
    std::string error;
    ASSERT_TRUE(cpuprobe::live::measure_clock({}, clock, error)) << error;
    EXPECT_EQ(cpuprobe::live::allowed_cpus(), before);

    EXPECT_EQ(clock.status, Measurement::Status::not_measured) << "no ProcSpeedCalc on Linux";
    EXPECT_EQ(clock.reference, Measurement::Reference::monotonic_raw);
    ASSERT_TRUE(clock.bracketed.has_value()) << "an invariant TSC advances";
    EXPECT_EQ(clock.bracketed->counter_hz, 1000000000u) << "the reference counts nanoseconds";
    EXPECT_GT(clock.bracketed->mhz, 100.0);  // a TSC of a real processor
    EXPECT_LT(clock.bracketed->mhz, 10000.0);
    EXPECT_TRUE(std::isfinite(clock.bracketed->uncertainty_ppm));
    EXPECT_GT(clock.bracketed->uncertainty_ppm, 0.0);
    EXPECT_GE(clock.bracketed->start_samples, 1u);
    EXPECT_GE(clock.bracketed->end_samples, 1u);
    if (clock.kernel) {
        EXPECT_GT(clock.kernel->mhz, 100.0);
        EXPECT_TRUE(clock.kernel->source == cpuprobe::live::kFromSysfs ||
                    clock.kernel->source == cpuprobe::live::kFromRefined ||
                    clock.kernel->source == cpuprobe::live::kFromDetectedTsc ||
                    clock.kernel->source == cpuprobe::live::kFromDetectedProcessor)
            << clock.kernel->source;
    }
}

}  // namespace
}  // namespace cpuprobe_test
