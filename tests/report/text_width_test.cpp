// The text report within 80 columns whatever it shows: long paths broken
// after a folder separator, free text without one broken where the line is
// full, an escaped byte never split, and the longest core type's line
// wrapped between its phrases.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "report/report.h"

namespace cpuprobe_test {
namespace {

constexpr std::size_t kColumns = 80;
const std::string kIndent(21, ' ');  // where the values start

cpuprobe::CpuInfo processor() {
    cpuprobe::CpuInfo info;
    info.vendor = "Intel";
    info.vendor_id = "GenuineIntel";
    info.brand = "Intel(R) Core(TM) Ultra 7 155H";
    info.max_leaf = 0x23;
    return info;
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The value a label starts, with the lines a wrap added: each without the
// values' indent, as it was shown.
std::vector<std::string> value_lines(const std::string &text, const std::string &label) {
    const std::vector<std::string> lines = lines_of(text);
    std::vector<std::string> value;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(label, 0) != 0) continue;
        value.push_back(lines[i].substr(kIndent.size()));
        while (i + 1 < lines.size() && lines[i + 1].rfind(kIndent, 0) == 0) value.push_back(lines[++i].substr(21));
    }
    return value;
}

// `count` escapes of ESC, as the report shows each: "\x1b".
std::string escaped(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += "\\x1b";
    return text;
}

TEST(TextWidth, FreeTextWrapsAtASeparatorOrWhereTheLineIsFull) {
    const std::string folder = "/srv/collections/fleet-2024/datacentre-west/rack-17/";
    const std::string file = "node-0042-cpuid-dump-taken-after-the-firmware-update.txt";
    const std::string no_separator(150, 'x');
    const struct {
        const char *what;
        std::string source, brand;
        std::vector<std::string> source_lines, brand_lines;
    } cases[] = {
        {"a path breaks after its last separator that fits",
         folder + file,
         "Brand",
         {"/srv/collections/fleet-2024/datacentre-west/rack-17/", file},
         {"Brand"}},
        {"a name longer than a line breaks where the line is full",
         no_separator,
         "Brand",
         {no_separator.substr(0, 57), no_separator.substr(57, 57), no_separator.substr(114)},
         {"Brand"}},
        {"a blank where no separator is, left out at the break",
         "short.txt",
         "Intel(R) Xeon(R) Platinum 8592+ and a made-up tail of words to wrap",
         {"short.txt"},
         {"Intel(R) Xeon(R) Platinum 8592+ and a made-up tail of", "words to wrap"}},
        // A brand of 48 control bytes is 192 columns as \x1b each: 14 whole escapes fit a line.
        {"an escaped byte is never split",
         "short.txt",
         std::string(48, '\x1b'),
         {"short.txt"},
         {escaped(14), escaped(14), escaped(14), escaped(6)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto info = processor();
        info.brand = c.brand;
        const std::string text = cpuprobe::report::text_report(c.source, info, {});
        for (const std::string &line : lines_of(text)) EXPECT_LE(line.size(), kColumns) << line;
        EXPECT_EQ(value_lines(text, "Source:"), c.source_lines) << text;
        EXPECT_EQ(value_lines(text, "Brand:"), c.brand_lines) << text;
    }
}

TEST(TextWidth, TheLongestCoreTypeWrapsBetweenItsPhrases) {
    auto info = processor();
    info.core_types.resize(3);
    info.core_types[0].type = "performance";
    info.core_types[0].cores = 6;
    info.core_types[0].logical_processors = 12;
    info.core_types[1].type = "efficiency";
    info.core_types[1].cores = 8;
    info.core_types[1].logical_processors = 8;
    info.core_types[2].type = "low-power efficiency";
    info.core_types[2].cores = 2;
    info.core_types[2].logical_processors = 2;
    const std::string text = cpuprobe::report::text_report("live", info, {});
    for (const std::string &line : lines_of(text)) EXPECT_LE(line.size(), kColumns) << line;
    EXPECT_NE(text.find("Core type:           performance: 6 cores, 12 logical processors per package\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Core type:           low-power efficiency: 2 cores,\n"
                        "                       2 logical processors per package\n"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace cpuprobe_test
