// The two report formats: JSON that parses whatever the registers hold, and
// the text report's handling of a missing measurement.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "report.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::decode::CacheType;
using cpureport::json_string;

cpuprobe::decode::CpuInfo zen2() {
    cpuprobe::decode::CpuInfo info;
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
    // clang-format off
    const struct {
        std::string in, out;
    } cases[] = {
        {"GenuineIntel", "\"GenuineIntel\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {std::string("x\ny\t\x01", 5), "\"x\\u000ay\\u0009\\u0001\""},
        {"\x7f\xe9", "\"\\u007f\\u00e9\""},
        {"", "\"\""},
    };
    // clang-format on
    for (const auto &c : cases) EXPECT_EQ(json_string(c.in), c.out);
}

TEST(JsonReport, CarriesEveryKeyAndNullForAMissingCount) {
    const std::string json = cpureport::json_report("live", zen2(), {});
    for (const char *key :
         {"{\"source\": \"live\"", "\"vendor\": \"AMD\"", "\"brand\": ", "\"family\": 23", "\"model\": 49",
          "\"stepping\": 0", "\"hypervisor\": null", "\"max_leaf\": 16", "\"max_extended_leaf\": 2147483680",
          "\"packages\": null", "\"cores\": 64", "\"logical_processors\": 128", "\"core_types\": []",
          "{\"level\": 1, \"type\": \"data\", \"size_kb\": 32, \"ways\": 8, \"line_bytes\": 64, "
          "\"shared_by\": 2, \"instances\": 64}",
          "\"features\": [\"3dnowprefetch\", \"abm\"]", "\"tsc_mhz\": null"}) {
        EXPECT_NE(json.find(key), std::string::npos) << key << "\n" << json;
    }
    EXPECT_EQ(json.find('\n'), json.size() - 1) << "one JSON Lines record";
}

TEST(JsonReport, RateIsAFloatThatRoundTripsOrNullWhenNotANumber) {
    // JSON has no nan or inf; any DLL named cpuprobe.dll can answer them.
    // clang-format off
    const struct {
        cpureport::Measurement clock;
        const char *json;
    } cases[] = {
        {cpureport::Measurement::from_dll(2245.78711f), "\"tsc_mhz\": 2245.78711}"},
        {cpureport::Measurement::from_dll(3.40282347e38f), "\"tsc_mhz\": 3.40282347e+38}"},
        {cpureport::Measurement::from_dll(0.0f), "\"tsc_mhz\": null}"},
        {cpureport::Measurement::from_dll(std::numeric_limits<float>::quiet_NaN()), "\"tsc_mhz\": null}"},
        {cpureport::Measurement::from_dll(std::numeric_limits<float>::infinity()), "\"tsc_mhz\": null}"},
        {cpureport::Measurement::from_dll(-std::numeric_limits<float>::infinity()), "\"tsc_mhz\": null}"},
        {{}, "\"tsc_mhz\": null}"},
    };
    // clang-format on
    for (const auto &c : cases) {
        const std::string json = cpureport::json_report("live", zen2(), c.clock);
        EXPECT_NE(json.find(c.json), std::string::npos) << json;
        EXPECT_EQ(json.find("nan"), std::string::npos) << json;
        EXPECT_EQ(json.find("inf"), std::string::npos) << json;
    }
}

TEST(TextReport, SaysHowTheRateWasMeasuredOrWhyThereIsNone) {
    // clang-format off
    const struct {
        cpureport::Measurement clock;
        const char *line;
    } cases[] = {
        {{}, "TSC rate:            not measured\n"},
        {cpureport::Measurement::from_dll(0.0f), "TSC rate:            unavailable (no high-resolution performance counter)\n"},
        {cpureport::Measurement::from_dll(2599.998f), "TSC rate:            2599.998 MHz\n"},
        // The largest float keeps all its digits and its unit.
        {cpureport::Measurement::from_dll(3.40282347e38f),
         "TSC rate:            340282346638528859811704183484516925440.000 MHz\n"},
        {cpureport::Measurement::from_dll(std::numeric_limits<float>::quiet_NaN()),
         "TSC rate:            not a number (cpuprobe.dll answered nan)\n"},
        {cpureport::Measurement::from_dll(std::numeric_limits<float>::infinity()),
         "TSC rate:            not a number (cpuprobe.dll answered inf)\n"},
    };
    // clang-format on
    for (const auto &c : cases) {
        const std::string text = cpureport::text_report("live", zen2(), c.clock);
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        const bool measured = c.clock.status == cpureport::Measurement::Status::measured;
        EXPECT_EQ(text.find("measured by ProcSpeedCalc over one second") != std::string::npos, measured) << text;
    }
}

TEST(TextReport, ShowsTheSourceTheCountsAndEachCache) {
    const std::string text = cpureport::text_report("dumps/epyc.txt", zen2(), {});
    for (const char *line : {"Source:              dumps/epyc.txt\n", "Vendor:              AMD (AuthenticAMD)\n",
                             "Family/model/step:   23 / 49 / 0  (17h / 31h)\n", "Packages:            unknown\n",
                             "Cores:               64 per package\n",
                             "Caches:              L1d 32 KiB, 8-way, 64 B lines, shared by 2, 64 instances\n",
                             "L3 16 MiB, 16-way, 64 B lines, shared by 8, 16 instances\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    }
}

TEST(TextReport, FitsSeventyEightColumnsWrappingBetweenPhrases) {
    auto info = zen2();
    info.brand = "A brand";
    info.caches.push_back({2, CacheType::unified, 1536u << 10, 0, 128, 1024, 4096});
    const std::string text = cpureport::text_report("live", info, cpureport::Measurement::from_dll(2599.998f));
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 78u) << line;
    EXPECT_NE(text.find("L2 1536 KiB, fully associative, 128 B lines,\n"
                        "                       shared by 1024, 4096 instances\n"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace cpuprobe_test
