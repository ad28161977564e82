// ProcSpeedCalc's answers that carry no measurement get no bound: 0.0, its
// answer when there is no high-resolution counter (and a negative one, which
// no counter gives), and any answer where the counter's rate is unknown.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "decode/clock/rate_agreement.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::decode::proc_speed_calc_ppm;

constexpr uint64_t kCounterHz = 10000000;  // Wine's performance counter

TEST(ProcSpeedCalcBounds, AnAnswerThatMeasuredNothingHasNoBound) {
    EXPECT_TRUE(std::isnan(proc_speed_calc_ppm(0.0f, kCounterHz)));
    EXPECT_TRUE(std::isnan(proc_speed_calc_ppm(-2096.0f, kCounterHz)));
    EXPECT_TRUE(std::isnan(proc_speed_calc_ppm(2096.0f, 0)));
    EXPECT_TRUE(std::isfinite(proc_speed_calc_ppm(0.001f, kCounterHz))) << "the smallest real answer has one";
}

}  // namespace
}  // namespace cpuprobe_test
