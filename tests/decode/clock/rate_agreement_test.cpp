// Whether two figures for the TSC's rate agree within what each can tell:
// ProcSpeedCalc's answer and the declared rates against a measurement, each
// with the bound its own resolution gives. ProcSpeedCalc's answers that carry
// no measurement get no bound: 0.0, its answer when there is no
// high-resolution counter (and a negative one, which no counter gives), and
// any answer where the counter's rate is unknown.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "decode/clock/rate_agreement.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::decode::proc_speed_calc_ppm;

constexpr uint64_t kCounterHz = 10000000;  // Wine's performance counter

TEST(RateAgreement, ProcSpeedCalcAndDeclaredRatesAgreeOnlyWithinWhatTheyCanTell) {
    using cpuprobe::decode::compare_rates;
    using cpuprobe::decode::declared_rate_ppm;
    using cpuprobe::decode::proc_speed_calc_ppm;
    // ProcSpeedCalc at 2096 MHz against a 10 MHz counter: 0.3 ppm for its
    // second, 0.06 ppm for half a float step (2^-13 MHz).
    EXPECT_NEAR(proc_speed_calc_ppm(2096.022f, kCounterHz), 0.3 + 0.0582, 0.001);
    EXPECT_TRUE(std::isnan(proc_speed_calc_ppm(std::numeric_limits<float>::infinity(), kCounterHz)));
    EXPECT_NEAR(declared_rate_ppm(2096.0), 0.2385, 0.0001);

    const double measured = 2096.0220, measured_ppm = 0.1;
    const double psc_ppm = proc_speed_calc_ppm(2096.022f, kCounterHz);
    // clang-format off
    const struct {
        const char *what;
        double mhz, ppm;
        bool disagrees;
    } cases[] = {
        {"ProcSpeedCalc on a quiet machine", 2096.022f, psc_ppm, false},
        {"ProcSpeedCalc 0.3 ppm off", 2096.0220 * (1 + 0.3e-6), psc_ppm, false},
        {"ProcSpeedCalc preempted for 2.6 ms", 2096.0220 * (1 + 2600e-6), psc_ppm, true},
        {"the hypervisor's kHz, rounded", 2096.022, declared_rate_ppm(2096.022), false},
        {"a crystal 10 ppm off its nominal rate", 2096.0220 * (1 - 10e-6), declared_rate_ppm(2096.0), true},
        {"not a number", NAN, 0, true},
    };
    // clang-format on
    for (const auto &c : cases) {
        const auto comparison = compare_rates(c.mhz, c.ppm, measured, measured_ppm);
        EXPECT_EQ(comparison.disagrees, c.disagrees) << c.what << ": " << comparison.offset_ppm << " ppm";
    }
    EXPECT_NEAR(compare_rates(2096.0220 * (1 + 2600e-6), 0, measured, 0).offset_ppm, 2600.0, 1e-6);
}

TEST(RateAgreement, AnAnswerThatMeasuredNothingHasNoBound) {
    EXPECT_TRUE(std::isnan(proc_speed_calc_ppm(0.0f, kCounterHz)));
    EXPECT_TRUE(std::isnan(proc_speed_calc_ppm(-2096.0f, kCounterHz)));
    EXPECT_TRUE(std::isnan(proc_speed_calc_ppm(2096.0f, 0)));
    EXPECT_TRUE(std::isfinite(proc_speed_calc_ppm(0.001f, kCounterHz))) << "the smallest real answer has one";
}

}  // namespace
}  // namespace cpuprobe_test
