// The kernel's own TSC figure: the sysfs file where a kernel has one, else
// the best of the lines arch/x86/kernel/tsc.c logs, and nothing else.
#include <gtest/gtest.h>

#include "live/linux/kernel_tsc_rate.h"

namespace cpuprobe_test {
namespace {

using namespace cpuprobe::live;

TEST(KernelTscRate, TakesTheKernelsBestLineFromItsLog) {
    const std::string detected = "tsc: Detected 2096.012 MHz processor";
    const std::string tsc = "tsc: Detected 2400.000 MHz TSC";
    const std::string refined = "tsc: Refined TSC clocksource calibration: 2095.998 MHz";
    const struct {
        const char *what;
        std::vector<std::string> messages;
        double mhz;  // 0: none
        const char *source;
    } cases[] = {
        {"the processor's rate alone is the TSC's",
         {"Linux version 6.1", detected, "tsc: Marking TSC unstable"},
         2096.012,
         kFromDetectedProcessor},
        {"a TSC rate of its own wins", {detected, tsc}, 2400.0, kFromDetectedTsc},
        {"the refined calibration replaces both",
         {detected, tsc, "clocksource: tsc: mask: 0xffffffffffffffff", refined},
         2095.998,
         kFromRefined},
        {"the last of a kind",
         {refined, "tsc: Refined TSC clocksource calibration: 2095.999 MHz"},
         2095.999,
         kFromRefined},
        {"other lines, and lines that only begin like one",
         {"tsc: Fast TSC calibration using PIT", "tsc: Detected 2096.012 MHz processors",
          "tsc: Detected 2096.012 GHz processor", "tsc: Detected .5 MHz processor", "tsc: Detected 2096. MHz processor",
          "x tsc: Detected 2096.012 MHz processor", "tsc: Detected 0.000 MHz processor"},
         0,
         nullptr},
        {"an empty log", {}, 0, nullptr},
    };
    for (const auto &c : cases) {
        const auto rate = tsc_rate_from_kernel_log(c.messages);
        if (c.mhz == 0) {
            EXPECT_FALSE(rate.has_value()) << c.what;
            continue;
        }
        ASSERT_TRUE(rate.has_value()) << c.what;
        EXPECT_DOUBLE_EQ(rate->mhz, c.mhz) << c.what;
        EXPECT_EQ(rate->source, c.source) << c.what;
    }
}

TEST(KernelTscRate, ReadsTheSysfsFileInKilohertz) {
    const auto rate = tsc_rate_from_khz_file("2096012\n");
    ASSERT_TRUE(rate.has_value());
    EXPECT_DOUBLE_EQ(rate->mhz, 2096.012);
    EXPECT_EQ(rate->source, kFromSysfs);
    for (const char *broken : {"", "\n", "0\n", "2096012 kHz\n", "-1\n", "x\n"}) {
        EXPECT_FALSE(tsc_rate_from_khz_file(broken).has_value()) << '"' << broken << '"';
    }
}

TEST(KernelTscRate, ALogThatCannotBeOpenedHoldsNoMessage) { EXPECT_TRUE(read_kernel_log("/nonexistent/kmsg").empty()); }

}  // namespace
}  // namespace cpuprobe_test
