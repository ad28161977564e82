// The two report formats: JSON that parses whatever the registers hold, and
// the text report's handling of a missing measurement.
#include <gtest/gtest.h>

#include "report.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::decode::CacheType;
using cpureport::json_string;

cpureport::CpuInfo zen2() {
    cpureport::CpuInfo info;
    info.vendor = "AMD";
    info.vendor_id = "AuthenticAMD";
    info.brand = "AMD EPYC 7742 64-Core Processor";
    info.family = 23;
    info.model = 49;
    info.max_leaf = 16;
    info.max_extended_leaf = 0x80000020u;
    info.cores = 64;
    info.logical_processors = 128;
    info.caches = {{1, CacheType::data, 32 << 10, 8, 64, 2, 64}, {3, CacheType::unified, 16 << 20, 16, 64, 8, 16}};
    info.features = {"3dnowprefetch", "abm"};
    return info;
}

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

TEST(JsonReport, CarriesEveryKeyAndNullForAMissingCount) {
    const std::string json = cpureport::json_report("live", zen2(), {});
    for (const char *key : {"{\"source\": \"live\"", "\"vendor\": \"AMD\"", "\"brand\": ", "\"family\": 23",
                            "\"model\": 49", "\"stepping\": 0", "\"hypervisor\": null", "\"max_leaf\": 16",
                            "\"max_extended_leaf\": 2147483680", "\"packages\": null", "\"cores\": 64",
                            "\"logical_processors\": 128", "\"core_types\": []",
                            "{\"level\": 1, \"type\": \"data\", \"size_kb\": 32, \"ways\": 8, \"line_bytes\": 64, "
                            "\"shared_by\": 2, \"instances\": 64}",
                            "\"features\": [\"3dnowprefetch\", \"abm\"]", "\"tsc_mhz\": null"}) {
        EXPECT_NE(json.find(key), std::string::npos) << key << "\n" << json;
    }
    EXPECT_EQ(json.find('\n'), json.size() - 1) << "one JSON Lines record";
}

TEST(JsonReport, RateKeepsItsFloatDigits) {
    cpureport::Measurement clock;
    clock.attempted = true;
    clock.tsc_mhz = 2245.78711f;
    EXPECT_NE(cpureport::json_report("live", zen2(), clock).find("\"tsc_mhz\": 2245.78711}"), std::string::npos);
}

TEST(TextReport, SaysWhetherTheRateWasSkippedOrUnavailable) {
    const auto info = zen2();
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
    EXPECT_NE(text.find("L3 16 MiB"), std::string::npos);
}

}  // namespace
}  // namespace cpuprobe_test
