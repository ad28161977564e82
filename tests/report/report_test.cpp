// The two report formats: JSON that parses whatever the registers hold, and
// the text report's handling of a missing measurement; the rates side by
// side, and one line when they disagree.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "report/report.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CacheType;
using cpuprobe::Measurement;
using cpuprobe::TscEstimate;
using cpuprobe::report::json_string;

// The live machine, as the decode library names it in a record.
const cpuprobe::report::Origin kLive{"live", std::nullopt, std::nullopt, "1.0.0"};

// ProcSpeedCalc's answer with a bracketed reading of the same second.
Measurement bracketed(float proc_speed_calc, double mhz, double ppm = 0.1) {
    Measurement m = Measurement::from_dll(proc_speed_calc);
    m.reference = Measurement::Reference::performance_counter;  // as the Windows live reader takes it
    TscEstimate e;
    e.mhz = mhz;
    e.uncertainty_ppm = ppm;
    e.window_seconds = 1.0;
    e.start_samples = e.end_samples = 40;
    e.counter_hz = 10000000;
    m.bracketed = e;
    return m;
}

// A guest whose hypervisor declares the TSC's rate, on an Intel part with leaf 0x16.
cpuprobe::CpuInfo declaring(double nominal_mhz) {
    cpuprobe::CpuInfo info;
    info.vendor = "Intel";
    info.vendor_id = "GenuineIntel";
    info.tsc_nominal_mhz = nominal_mhz;
    info.tsc_nominal_source = "hypervisor 40000010h";
    info.base_mhz = 2100;
    info.max_mhz = 3700;
    info.bus_mhz = 100;
    return info;
}

cpuprobe::CpuInfo zen2() {
    cpuprobe::CpuInfo info;
    info.vendor = "AMD";
    info.vendor_id = "AuthenticAMD";
    info.brand = "AMD EPYC 7742 64-Core Processor";
    info.family = 23;
    info.model = 49;
    info.stepping = 0;
    info.max_leaf = 16;
    info.max_extended_leaf = 0x80000020u;
    info.cores = 64;
    info.logical_processors = 128;
    info.topology_basis = cpuprobe::TopologyBasis::declared;
    info.processors_read = 1;
    info.caches = {{1, CacheType::data, 32 << 10, 8, 64, 2, 64, {}},
                   {3, CacheType::unified, 16 << 20, 16, 64, 8, 16, {}}};
    info.features = {"3dnowprefetch", "abm"};
    return info;
}

TEST(JsonString, KeepsValidUtf8AndEscapesControlsAndStrayBytes) {
    // clang-format off
    const struct {
        std::string in, out;
    } cases[] = {
        {"GenuineIntel", "\"GenuineIntel\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {std::string("x\ny\t\x01\x1b[2J\0", 10), "\"x\\u000ay\\u0009\\u0001\\u001b[2J\\u0000\""},
        {"d\xc3\xbcmp \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x92\xbb", "\"d\xc3\xbcmp \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x92\xbb\""},  // as it is
        {"\x7f\xc2\x9b", "\"\\u007f\\u009b\""},                     // DEL, and C1's CSI
        {"\xe9t\xe9", "\"\\u00e9t\\u00e9\""},                         // Latin-1 bytes: not UTF-8
        {"\xc0\xaf", "\"\\u00c0\\u00af\""},                           // an overlong '/'
        {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},                 // a surrogate
        {"\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},       // beyond U+10FFFF
        {"\xe6\x97", "\"\\u00e6\\u0097\""},                           // cut short
        {"\xe6\x97x", "\"\\u00e6\\u0097x\""},
        {"", "\"\""},
    };
    // clang-format on
    for (const auto &c : cases) EXPECT_EQ(json_string(c.in), c.out) << c.in;
}

TEST(VisibleText, ShowsControlsAndStrayBytesAsTheirBytes) {
    // clang-format off
    const struct {
        std::string in, out;
    } cases[] = {
        {"Intel(R) Core(TM) i7", "Intel(R) Core(TM) i7"},
        {"\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
        {std::string("a\0b\r\n", 5), "a\\x00b\\x0d\\x0a"},
        {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},  // C1's CSI, valid UTF-8 but a control
        {"d\xc3\xbcmp \xe6\x97\xa5", "d\xc3\xbcmp \xe6\x97\xa5"},
        {"\xff\xe9", "\\xff\\xe9"},
    };
    // clang-format on
    for (const auto &c : cases) EXPECT_EQ(cpuprobe::report::visible_text(c.in), c.out) << c.in;
}

TEST(JsonReport, CarriesEveryKeyAndNullForAMissingCount) {
    const std::string json = cpuprobe::report::json_report(kLive, zen2(), {});
    for (const char *key : {"{\"schema_version\": 2, \"decoder_version\": \"1.0.0\", \"source\": \"live\", "
                            "\"file\": null, \"machine\": null, \"warnings\": [], ",
                            "\"vendor\": \"AMD\"",
                            "\"brand\": ",
                            "\"family\": 23",
                            "\"model\": 49",
                            "\"stepping\": 0",
                            "\"hypervisor\": null, \"hypervisor_present\": false",
                            "\"max_leaf\": 16, \"max_leaf_hex\": \"0x00000010\"",
                            "\"max_extended_leaf\": 2147483680, \"max_extended_leaf_hex\": \"0x80000020\"",
                            "\"packages\": null",
                            "\"cores\": 64",
                            "\"logical_processors\": 128, \"topology_basis\": \"declared\", \"processors_read\": 1",
                            "\"core_types\": []",
                            "{\"level\": 1, \"type\": \"data\", \"size_kb\": 32, \"ways\": 8, \"line_bytes\": 64, "
                            "\"shared_by\": 2, \"instances\": 64, \"core_types\": []}",
                            "\"features\": [\"3dnowprefetch\", \"abm\"]",
                            "\"tsc_mhz\": null",
                            "\"tsc_robust_mhz\": null",
                            "\"tsc_robust_ppm\": null",
                            "\"tsc_nominal_mhz\": null",
                            "\"tsc_nominal_source\": null",
                            "\"base_mhz\": null",
                            "\"max_mhz\": null",
                            "\"bus_mhz\": null"}) {
        EXPECT_NE(json.find(key), std::string::npos) << key << "\n" << json;
    }
    EXPECT_EQ(json.find('\n'), json.size() - 1) << "one JSON Lines record";
}

TEST(JsonReport, NullsWhatTheSourceDoesNotTell) {
    // Leaf 0 alone: no signature, no counts, no basis; a guest whose
    // hypervisor gives no name.
    cpuprobe::CpuInfo info;
    info.vendor = info.vendor_id = "GenuineIntel";
    info.hypervisor_present = true;
    info.processors_read = 1;
    cpuprobe::CoreType type;
    type.type = "performance";
    info.core_types.push_back(type);
    const std::string json = cpuprobe::report::json_report({"leaf0.txt", "leaf0.txt", std::nullopt, "1.0.0"}, info, {});
    for (const char *key :
         {"\"family\": null, \"model\": null, \"stepping\": null", "\"hypervisor\": null, \"hypervisor_present\": true",
          "\"packages\": null, \"cores\": null, \"logical_processors\": null, "
          "\"topology_basis\": null, \"processors_read\": 1",
          "{\"type\": \"performance\", \"uarch\": null, \"cores\": null, \"logical_processors\": null, "
          "\"topology_basis\": null, \"caches\": []}",
          "\"features\": []"}) {
        EXPECT_NE(json.find(key), std::string::npos) << key << "\n" << json;
    }
    info.core_types[0].cores = 8;
    info.core_types[0].topology_basis = cpuprobe::TopologyBasis::os;
    EXPECT_NE(cpuprobe::report::json_report(kLive, info, {})
                  .find("\"cores\": 8, \"logical_processors\": null, "
                        "\"topology_basis\": \"os\""),
              std::string::npos);
}

// Where a record came from and what went wrong are keys a reader takes as
// they are, never text to split: the file and the machine apart, each
// problem an object with null for a line or file it is not on, and each
// warning saying whether decoding found it.
TEST(JsonReport, NamesFileAndMachineApartAndGivesProblemsAsObjects) {
    auto info = zen2();
    info.warnings = {"leaf 0x1 is not in the dump"};
    const cpuprobe::report::Origin origin{"m (1).txt (b)", "m (1).txt", "b", "1.0.0"};
    const std::string json =
        cpuprobe::report::json_report(origin, info, {}, {{12, "a line cut short", "", false}, {0, "no leaf 4", "pu3"}});
    EXPECT_EQ(json.rfind("{\"schema_version\": 2, \"decoder_version\": \"1.0.0\", \"source\": \"m (1).txt (b)\", "
                         "\"file\": \"m (1).txt\", \"machine\": \"b\", \"warnings\": ["
                         "{\"line\": 12, \"reason\": \"a line cut short\", \"file\": null, \"decoding\": false}, "
                         "{\"line\": null, \"reason\": \"no leaf 4\", \"file\": \"pu3\", \"decoding\": false}, "
                         "{\"line\": null, \"reason\": \"leaf 0x1 is not in the dump\", \"file\": null, "
                         "\"decoding\": true}], \"vendor\": ",
                         0),
              0u)
        << json;
    // clang-format off
    const struct {
        cpuprobe::report::Problem error;
        const char *json;
    } errors[] = {
        {{3, "no CPUID answers", "", false}, "{\"line\": 3, \"reason\": \"no CPUID answers\", \"file\": null}"},
        {{0, "no such file", "", false}, "{\"line\": null, \"reason\": \"no such file\", \"file\": null}"},
        {{7, "broken", "pu2", false}, "{\"line\": 7, \"reason\": \"broken\", \"file\": \"pu2\"}"},
    };
    // clang-format on
    for (const auto &e : errors) {
        EXPECT_EQ(cpuprobe::report::error_json({"-", "-", std::nullopt, "1.0.0"}, e.error),
                  std::string("{\"schema_version\": 2, \"decoder_version\": \"1.0.0\", \"source\": \"-\", "
                              "\"file\": \"-\", \"machine\": null, \"error\": ") +
                      e.json + "}\n");
    }
}

// Each cache names the core types it serves, on hybrid parts; a list, never
// null, elsewhere.
TEST(JsonReport, EachCacheNamesTheCoreTypesItServes) {
    cpuprobe::CpuInfo info = zen2();
    info.caches.resize(1);
    info.caches[0].core_types = {"performance", "efficiency"};
    cpuprobe::CoreType type;
    type.type = "efficiency";
    type.caches = info.caches;
    info.core_types.push_back(type);
    const std::string json = cpuprobe::report::json_report(kLive, info, {});
    EXPECT_NE(json.find("\"instances\": 64, \"core_types\": [\"performance\", \"efficiency\"]}], \"features\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"core_types\": [\"performance\", \"efficiency\"]}]}]"), std::string::npos) << json;
}

TEST(JsonReport, RateIsAFloatThatRoundTripsOrNullWhenNotANumber) {
    // JSON has no nan or inf; any DLL named cpuprobe.dll can answer them.
    // clang-format off
    const struct {
        cpuprobe::Measurement clock;
        const char *json;
    } cases[] = {
        {cpuprobe::Measurement::from_dll(2245.78711f), "\"tsc_mhz\": 2245.78711, "},
        {cpuprobe::Measurement::from_dll(2496.0f), "\"tsc_mhz\": 2496.0, "},  // a whole rate is still a real number
        {cpuprobe::Measurement::from_dll(3.40282347e38f), "\"tsc_mhz\": 3.40282347e+38, "},
        {cpuprobe::Measurement::from_dll(0.0f), "\"tsc_mhz\": null, "},
        {cpuprobe::Measurement::from_dll(std::numeric_limits<float>::quiet_NaN()), "\"tsc_mhz\": null, "},
        {cpuprobe::Measurement::from_dll(std::numeric_limits<float>::infinity()), "\"tsc_mhz\": null, "},
        {cpuprobe::Measurement::from_dll(-std::numeric_limits<float>::infinity()), "\"tsc_mhz\": null, "},
        {{}, "\"tsc_mhz\": null, "},
    };
    // clang-format on
    for (const auto &c : cases) {
        const std::string json = cpuprobe::report::json_report(kLive, zen2(), c.clock);
        EXPECT_NE(json.find(c.json), std::string::npos) << json;
        EXPECT_EQ(json.find("nan"), std::string::npos) << json;
        EXPECT_EQ(json.find("inf"), std::string::npos) << json;
    }
}

TEST(JsonReport, CarriesTheBracketedAndDeclaredRatesBesideProcSpeedCalcs) {
    const std::string json =
        cpuprobe::report::json_report(kLive, declaring(2096.0), bracketed(2101.471f, 2096.022003, 0.1));
    for (const char *key : {"\"tsc_mhz\": 2101.47095", "\"tsc_robust_mhz\": 2096.022003", "\"tsc_robust_ppm\": 0.1",
                            "\"tsc_nominal_mhz\": 2096.0, \"tsc_nominal_source\": \"hypervisor 40000010h\"",
                            "\"base_mhz\": 2100.0, \"max_mhz\": 3700.0, \"bus_mhz\": 100.0}"}) {
        EXPECT_NE(json.find(key), std::string::npos) << key << "\n" << json;
    }
}

TEST(TextReport, SaysHowTheRateWasMeasuredOrWhyThereIsNone) {
    // clang-format off
    const struct {
        Measurement clock;
        const char *lines;
    } cases[] = {
        {{}, "TSC rate:            not measured\n"},
        {Measurement::from_dll(0.0f), "TSC rate:            unavailable (no high-resolution performance counter)\n"},
        {bracketed(2599.998f, 2599.99812),
         "TSC rate:            2599.9981 MHz +/-0.10 ppm, by the performance counter\n"
         "                     (the time-stamp counter's rate, not the core clock)\n"
         "  ProcSpeedCalc:     2599.998 MHz\n"},
        // A DLL without rdtsc: ProcSpeedCalc alone, whatever it answers.
        {Measurement::from_dll(2599.998f),
         "TSC rate:            unavailable\n"
         "                     (cpuprobe.dll's rdtsc is missing or stands still)\n"
         "  ProcSpeedCalc:     2599.998 MHz\n"},
        // The largest float keeps all its digits and its unit.
        {Measurement::from_dll(3.40282347e38f),
         "  ProcSpeedCalc:     340282346638528859811704183484516925440.000 MHz\n"},
        {Measurement::from_dll(std::numeric_limits<float>::quiet_NaN()),
         "  ProcSpeedCalc:     not a number (cpuprobe.dll answered nan)\n"},
        {Measurement::from_dll(std::numeric_limits<float>::infinity()),
         "  ProcSpeedCalc:     not a number (cpuprobe.dll answered inf)\n"},
    };
    // clang-format on
    for (const auto &c : cases) {
        const std::string text = cpuprobe::report::text_report("live", zen2(), c.clock);
        EXPECT_NE(text.find(c.lines), std::string::npos) << text;
        EXPECT_EQ(text.find("disagreement"), std::string::npos) << text;
        EXPECT_EQ(text.find("nominal"), std::string::npos) << "zen2() declares no rate\n" << text;
    }
}

TEST(TextReport, SaysInOneLineWhatDisagreesWithTheBracketedRate) {
    // The bracketed rate is 2096.0220 MHz +/-0.10 ppm; ProcSpeedCalc's answer
    // can tell 0.36 ppm and a hypervisor's kHz 0.24 ppm.
    // clang-format off
    const struct {
        const char *what;
        float proc_speed_calc;
        double nominal;
        const char *line;  // nullptr: they agree
    } cases[] = {
        {"all agree", 2096.022f, 2096.022, nullptr},
        {"ProcSpeedCalc preempted", 2101.471f, 2096.022,
         "  disagreement:      ProcSpeedCalc by +2600 ppm (a busy machine?)\n"},
        {"a TSC 9 ppm off its nominal rate", 2096.022f, 2096.040,
         "  disagreement:      nominal by +8.59 ppm (TSC off its nominal rate?)\n"},
        {"both", 2101.471f, 2096.040,
         "  disagreement:      ProcSpeedCalc by +2600 ppm, nominal by +8.59 ppm\n"},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text =
            cpuprobe::report::text_report("live", declaring(c.nominal), bracketed(c.proc_speed_calc, 2096.0220));
        EXPECT_NE(text.find("  nominal:           " + std::string(c.nominal == 2096.022 ? "2096.022" : "2096.040") +
                            " MHz (hypervisor 40000010h)\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("Declared clocks:     base 2100 MHz, max 3700 MHz, bus 100 MHz\n"), std::string::npos)
            << text;
        const auto at = text.find("disagreement");
        if (c.line) {
            EXPECT_NE(text.find(c.line), std::string::npos) << text;
            EXPECT_EQ(text.find("disagreement", at + 1), std::string::npos) << "one line\n" << text;
        } else {
            EXPECT_EQ(at, std::string::npos) << text;
        }
    }
}

TEST(TextReport, ADumpShowsTheDeclaredRatesWithoutAMeasurement) {
    const std::string text = cpuprobe::report::text_report("dump.txt", declaring(2592.0), {});
    EXPECT_NE(text.find("TSC rate:            not measured\n"
                        "  nominal:           2592.000 MHz (hypervisor 40000010h)\n"
                        "Declared clocks:     base 2100 MHz, max 3700 MHz, bus 100 MHz\n"),
              std::string::npos)
        << text;
}

TEST(TextReport, ShowsTheSourceTheCountsAndEachCache) {
    const std::string text = cpuprobe::report::text_report("dumps/epyc.txt", zen2(), {});
    for (const char *line : {"Source:              dumps/epyc.txt\n", "Vendor:              AMD (AuthenticAMD)\n",
                             "Family/model/step:   23 / 49 / 0  (17h / 31h)\n", "Packages:            unknown\n",
                             "Cores:               64 per package, as the processor declares\n",
                             "Logical processors:  128 per package, as the processor declares\n",
                             "Caches:              L1d 32 KiB, 8-way, 64 B lines, shared by 2, 64 instances\n",
                             "L3 16 MiB, 16-way, 64 B lines, shared by 8, 16 instances\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    }
}

TEST(TextReport, SaysEachCountsBasisAndPlainlyWhatIsMissing) {
    cpuprobe::CpuInfo info;
    info.vendor = info.vendor_id = "GenuineIntel";
    info.hypervisor_present = true;
    const std::string bare = cpuprobe::report::text_report("leaf0.txt", info, {});
    for (const char *line : {"Family/model/step:   unknown (no leaf 1)\n",
                             "Hypervisor:          present, unnamed (leaf 0x40000000 gives no vendor text)\n",
                             "Packages:            unknown\n", "Cores:               unknown\n",
                             "Logical processors:  unknown\n", "Features:            (none reported)\n"}) {
        EXPECT_NE(bare.find(line), std::string::npos) << line << bare;
    }
    EXPECT_EQ(bare.find("Not read:"), std::string::npos) << bare;

    // A live run that reached processors 2, 8 and 9 of twelve.
    using cpuprobe::TopologyBasis;
    info.packages = 1;
    info.cores = 6;
    info.logical_processors = 12;
    info.processors_read = 3;
    info.unread_processors = {11, 0, 1, 3, 4, 5, 6, 7, 10};
    // clang-format off
    const struct {
        TopologyBasis basis;
        const char *cores;
    } cases[] = {
        {TopologyBasis::os, "Cores:               6 per package, as the operating system places them\n"},
        {TopologyBasis::apic_ids, "Cores:               6 per package, by the APIC IDs in the dump\n"},
        {TopologyBasis::declared, "Cores:               6 per package, as the processor declares\n"},
        {TopologyBasis::maximum, "Cores:               6 per package, the most the processor's ID fields allow\n"},
    };
    // clang-format on
    for (const auto &c : cases) {
        info.topology_basis = c.basis;
        const std::string text = cpuprobe::report::text_report("live", info, {});
        EXPECT_NE(text.find(c.cores), std::string::npos) << text;
        EXPECT_NE(text.find("Not read:            0, 1, 3-7, 10, 11 (out of the reading process's reach)\n"),
                  std::string::npos)
            << text;
    }
}

TEST(TextReport, ShowsWhatTheRegistersHoldWithoutPassingControlsToTheTerminal) {
    auto info = zen2();
    info.brand =
        "\x1b]0;owned\x07\x1b[2J\xc2\x9b"
        "31mAMD \xe9";
    info.hypervisor = "KVM\x1b[5m";
    info.hypervisor_present = true;
    const std::string text = cpuprobe::report::text_report("d\xc3\xbcmp\x1b.txt", info, {});
    EXPECT_NE(text.find("Brand:               \\x1b]0;owned\\x07\\x1b[2J\\xc2\\x9b31mAMD \\xe9\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Hypervisor:          KVM\\x1b[5m\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Source:              d\xc3\xbcmp\\x1b.txt\n"), std::string::npos) << text;
    for (const char control : {'\x1b', '\x07'}) EXPECT_EQ(text.find(control), std::string::npos) << text;
    EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos) << text;
}

TEST(TextReport, FitsSeventyEightColumnsWrappingBetweenPhrases) {
    auto info = zen2();
    info.brand = "A brand";
    info.caches.push_back({2, CacheType::unified, 1536u << 10, 0, 128, 1024, 4096, {}});
    info.tsc_nominal_mhz = 2592.0;
    info.tsc_nominal_source = "cpuid 15h + model crystal";
    info.base_mhz = 2600;
    info.max_mhz = 3100;
    info.bus_mhz = 100;
    info.topology_basis = cpuprobe::TopologyBasis::apic_ids;
    info.cores = 1024;
    info.logical_processors = 2048;
    for (unsigned n = 0; n < 200; n += 2) info.unread_processors.push_back(n);
    const std::string text = cpuprobe::report::text_report("live", info, bracketed(2601.471f, 2599.99812, 12.5));
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 78u) << line;
    EXPECT_NE(text.find("  disagreement:      ProcSpeedCalc by"), std::string::npos) << "the longest clock line\n"
                                                                                     << text;
    EXPECT_NE(text.find("L2 1536 KiB, fully associative, 128 B lines,\n"
                        "                       shared by 1024, 4096 instances\n"),
              std::string::npos)
        << text;
}

TEST(Reports, NameTheProcessorOrSayTheNameIsUnknown) {
    // The package's names, and each core type's uarch, in JSON; one text line.
    auto named = zen2();
    named.uarch = "Zen 2";
    named.codename = "Rome";
    auto hybrid = zen2();
    hybrid.uarch = "Golden Cove + Gracemont";
    hybrid.codename = "Alder Lake-S";
    hybrid.core_types.resize(2);
    hybrid.core_types[0].type = "performance";
    hybrid.core_types[0].uarch = "Golden Cove";
    hybrid.core_types[1].type = "efficiency";
    auto codename_only = zen2();
    codename_only.codename = "Turin";
    const struct {
        cpuprobe::CpuInfo info;
        std::vector<const char *> json;
        const char *text;
    } cases[] = {
        {named, {"\"uarch\": \"Zen 2\", \"codename\": \"Rome\""}, "Microarchitecture:   Zen 2 (Rome)\n"},
        {hybrid,
         {"\"uarch\": \"Golden Cove + Gracemont\", \"codename\": \"Alder Lake-S\"",
          "{\"type\": \"performance\", \"uarch\": \"Golden Cove\", ", "{\"type\": \"efficiency\", \"uarch\": null, "},
         "Microarchitecture:   Golden Cove + Gracemont (Alder Lake-S)\n"},
        {codename_only, {"\"uarch\": null, \"codename\": \"Turin\""}, "Microarchitecture:   unknown (Turin)\n"},
        {zen2(), {"\"uarch\": null, \"codename\": null"}, "Microarchitecture:   unknown\n"},
    };
    for (const auto &c : cases) {
        const std::string json = cpuprobe::report::json_report(kLive, c.info, {});
        for (const char *key : c.json) EXPECT_NE(json.find(key), std::string::npos) << key << "\n" << json;
        const std::string text = cpuprobe::report::text_report("live", c.info, {});
        EXPECT_NE(text.find(c.text), std::string::npos) << c.text << text;
    }
}

TEST(TextReport, WrapsALongNameBeforeItsCodename) {
    auto info = zen2();
    info.uarch = "Redwood Cove + Crestmont + Skymont + Lion Cove + Darkmont";
    info.codename = "Some Lake-HX";
    const std::string text = cpuprobe::report::text_report("live", info, {});
    EXPECT_NE(text.find("Microarchitecture:   Redwood Cove + Crestmont + Skymont + Lion Cove + Darkmont\n"
                        "                     (Some Lake-HX)\n"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace cpuprobe_test

namespace cpuprobe_test {
namespace {

// A Linux measurement: the bracketed rate against CLOCK_MONOTONIC_RAW, no
// ProcSpeedCalc, and the kernel's figure where it gave one.
Measurement on_linux(std::optional<double> mhz, std::optional<double> kernel_mhz = std::nullopt) {
    Measurement m;
    m.reference = Measurement::Reference::monotonic_raw;
    if (mhz) m.bracketed = bracketed(0.0f, *mhz, 0.06).bracketed;
    if (kernel_mhz) m.kernel = cpuprobe::KernelTscRate{*kernel_mhz, "kernel log: detected processor"};
    return m;
}

TEST(TextReport, NamesTheReferenceClockAndTheKernelsFigure) {
    // clang-format off
    const struct {
        const char *what;
        Measurement clock;
        const char *lines;
    } cases[] = {
        {"Linux, the kernel agreeing", on_linux(2096.012, 2096.012),
         "TSC rate:            2096.0120 MHz +/-0.06 ppm, by CLOCK_MONOTONIC_RAW\n"
         "                     (the time-stamp counter's rate, not the core clock)\n"
         "  kernel:            2096.012 MHz (kernel log: detected processor)\n"},
        {"Linux, no kernel figure", on_linux(2096.012),
         "TSC rate:            2096.0120 MHz +/-0.06 ppm, by CLOCK_MONOTONIC_RAW\n"
         "                     (the time-stamp counter's rate, not the core clock)\n"},
        {"Linux, a TSC that stood still", on_linux(std::nullopt, 2096.012),
         "TSC rate:            unavailable (the TSC did not advance against CLOCK_MONOTONIC_RAW)\n"
         "  kernel:            2096.012 MHz (kernel log: detected processor)\n"},
        {"the kernel's calibration 6.7 ppm off", on_linux(2096.012, 2095.998),
         "  kernel:            2095.998 MHz (kernel log: detected processor)\n"
         "  disagreement:      kernel by -6.68 ppm (its calibration, or the reference clock, off?)\n"},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        cpuprobe::CpuInfo info = zen2();
        info.invariant_tsc = true;
        const std::string text = cpuprobe::report::text_report("live", info, c.clock);
        EXPECT_NE(text.find(c.lines), std::string::npos) << text;
        EXPECT_EQ(text.find("disagreement") != std::string::npos,
                  std::string(c.lines).find("disagreement") != std::string::npos)
            << text;
        EXPECT_EQ(text.find("ProcSpeedCalc"), std::string::npos) << "none on Linux\n" << text;
        EXPECT_EQ(text.find("performance counter"), std::string::npos) << text;
    }
}

TEST(TextReport, NamesEveryRateThatDisagreesOnOneLine) {
    Measurement clock = bracketed(2101.471f, 2096.0220);
    clock.kernel = cpuprobe::KernelTscRate{2095.998, "sysfs tsc_freq_khz"};
    const std::string text = cpuprobe::report::text_report("live", declaring(2096.040), clock);
    EXPECT_NE(text.find("  disagreement:      ProcSpeedCalc by +2600 ppm, nominal by +8.59 ppm, kernel by -11 ppm\n"),
              std::string::npos)
        << text;
}

TEST(TextReport, NamesTheOfflineProcessorsApartFromTheUnreadOnes) {
    cpuprobe::CpuInfo info = zen2();
    info.offline_processors = {3, 5, 6, 7};
    const std::string text = cpuprobe::report::text_report("live", info, {});
    EXPECT_NE(text.find("Offline:             3, 5-7 (switched off, in no count)\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Not read:"), std::string::npos) << text;
    EXPECT_EQ(cpuprobe::report::text_report("live", zen2(), {}).find("Offline:"), std::string::npos);
}

TEST(JsonReport, SaysWhichClockTheRateWasMeasuredAgainstAndTheKernelsFigure) {
    // clang-format off
    const struct {
        const char *what;
        Measurement clock;
        const char *keys;
    } cases[] = {
        {"Linux", on_linux(2096.012, 2096.012),
         "\"tsc_mhz\": null, \"tsc_robust_mhz\": 2096.012, \"tsc_robust_ppm\": 0.06, "
         "\"tsc_reference\": \"CLOCK_MONOTONIC_RAW\", \"tsc_kernel_mhz\": 2096.012, "
         "\"tsc_kernel_source\": \"kernel log: detected processor\""},
        {"Windows", bracketed(2096.0f, 2096.022003),
         "\"tsc_robust_ppm\": 0.1, \"tsc_reference\": \"QueryPerformanceCounter\", \"tsc_kernel_mhz\": null, "
         "\"tsc_kernel_source\": null"},
        {"no rate: no reference", on_linux(std::nullopt),
         "\"tsc_robust_mhz\": null, \"tsc_robust_ppm\": null, \"tsc_reference\": null"},
        {"not measured", {},
         "\"tsc_reference\": null, \"tsc_kernel_mhz\": null, \"tsc_kernel_source\": null"},
    };
    // clang-format on
    for (const auto &c : cases) {
        const std::string json = cpuprobe::report::json_report(kLive, zen2(), c.clock);
        EXPECT_NE(json.find(c.keys), std::string::npos) << c.what << "\n" << json;
    }
    cpuprobe::CpuInfo info = zen2();
    EXPECT_NE(cpuprobe::report::json_report(kLive, info, {}).find("\"offline_processors\": []"), std::string::npos);
    info.offline_processors = {3, 5};
    EXPECT_NE(
        cpuprobe::report::json_report(kLive, info, {}).find("\"processors_read\": 1, \"offline_processors\": [3, 5]"),
        std::string::npos);
}

}  // namespace
}  // namespace cpuprobe_test
