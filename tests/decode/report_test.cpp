// The two report formats: JSON that parses whatever the registers hold, and
// the text report's handling of a missing measurement.
#include <gtest/gtest.h>

#include "dump_fixture.h"
#include "report.h"

namespace cpureport_test {
namespace {

using cpureport::json_string;

TEST(JsonString, EscapesEverythingOutsidePrintableAscii) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"GenuineIntel", "\"GenuineIntel\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {std::string("x\ny\t\x01", 5), "\"x\\u000ay\\u0009\\u0001\""},
        {"\x7f\xe9", "\"\\u007f\\u00e9\""},
        {"", "\"\""},
    };
    for (const auto &c : cases) EXPECT_EQ(json_string(c.in), c.out);
}

TEST(JsonReport, CarriesEveryKeyAndNullForAMissingRate) {
    const auto info = cpureport::decode(load_dump(k_amd_epyc_7742));
    const std::string json = cpureport::json_report(info, {});
    for (const char *key : {"\"vendor\": \"AuthenticAMD\"", "\"brand\": ", "\"family\": 23", "\"model\": 49",
                            "\"stepping\": 0", "\"hypervisor\": null", "\"max_leaf\": 16",
                            "\"max_extended_leaf\": 2147483680", "\"logical_processors\": 128",
                            "\"features\": [\"3dnowprefetch\", \"abm\",", "\"tsc_mhz\": null"}) {
        EXPECT_NE(json.find(key), std::string::npos) << key << "\n" << json;
    }
}

TEST(JsonReport, RateKeepsItsFloatDigits) {
    const auto info = cpureport::decode(load_dump(k_amd_epyc_7742));
    cpureport::Measurement clock;
    clock.attempted = true;
    clock.tsc_mhz = 2245.78711f;
    EXPECT_NE(cpureport::json_report(info, clock).find("\"tsc_mhz\": 2245.78711\n"), std::string::npos);
}

TEST(TextReport, SaysWhetherTheRateWasSkippedOrUnavailable) {
    const auto info = cpureport::decode(load_dump(k_intel_xeon_kvm));
    cpureport::Measurement skipped;
    cpureport::Measurement unavailable;
    unavailable.attempted = true;
    cpureport::Measurement measured;
    measured.attempted = true;
    measured.tsc_mhz = 2599.998f;
    EXPECT_NE(cpureport::text_report(info, skipped).find("TSC rate:            not measured"), std::string::npos);
    EXPECT_NE(cpureport::text_report(info, unavailable).find("unavailable"), std::string::npos);
    const std::string text = cpureport::text_report(info, measured);
    EXPECT_NE(text.find("2599.998 MHz"), std::string::npos);
    EXPECT_NE(text.find("not the momentary core clock"), std::string::npos);
    EXPECT_NE(text.find("L3 480 MiB"), std::string::npos);
}

}  // namespace
}  // namespace cpureport_test
