// The bounds a dump is held to: the file's size, its sections, one section's
// answers and the warnings it gives; and each range's maximum leaf, where
// the odd maxima of real processors read and one no processor has is
// warned about, its leaves past the bound not read.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "dump_text.h"
#include "dumps/reader.h"
#include "fixtures.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::dumps::DumpFile;
using cpuprobe::dumps::DumpProblem;

TEST(DumpBounds, FileSizeIsBounded) {
    const std::string over(cpuprobe::dumps::kMaxDumpBytes + 1, '#');
    DumpFile file;
    DumpProblem error;
    EXPECT_FALSE(cpuprobe::dumps::read_dump_file(over, file, error));
    EXPECT_EQ(error.line, 0u);
    EXPECT_EQ(error.message, "over 64 MiB: too large for a CPUID dump");
}

TEST(DumpBounds, SectionsAreBounded) {
    std::string text;
    for (std::size_t cpu = 0; cpu < cpuprobe::dumps::kMaxDumpSections; ++cpu) {
        text += "[cpu " + std::to_string(cpu) + "]\n" + kOwnLeaf0;
    }
    const DumpFile full = read_file(text);
    ASSERT_EQ(full.machines.size(), 1u);
    EXPECT_EQ(full.machines.front().machine.processors.size(), cpuprobe::dumps::kMaxDumpSections);

    // Per machine: a collection of machines (--raw of many dumps) reads back.
    const DumpFile two = read_file("# machine: one\n" + text + "# machine: two\n" + text);
    ASSERT_EQ(two.machines.size(), 2u);
    EXPECT_EQ(two.machines.back().machine.processors.size(), cpuprobe::dumps::kMaxDumpSections);
    DumpFile file;
    DumpProblem error;
    EXPECT_FALSE(cpuprobe::dumps::read_dump_file(
        "# machine: one\n" + text + "# machine: two\n" + text + "[cpu 8192]\n" + kOwnLeaf0, file, error));
    EXPECT_EQ(error.line, 4 * cpuprobe::dumps::kMaxDumpSections + 3);
    EXPECT_EQ(error.message, "more than 8192 sections");
}

TEST(DumpBounds, AnswersOfOneSectionAreBounded) {
    std::string text = kOwnLeaf0;
    char line[80];
    for (uint32_t sub = 1; sub < cpuprobe::dumps::kMaxSectionAnswers; ++sub) {
        std::snprintf(line, sizeof(line), "CPUID 00000004.%x: 00000000 00000000 00000000 00000000\n", sub);
        text += line;
    }
    const DumpFile full = read_file(text);
    ASSERT_EQ(full.machines.size(), 1u);
    EXPECT_EQ(full.machines.front().machine.processors.front().cpuid.answers().size(),
              cpuprobe::dumps::kMaxSectionAnswers);

    DumpFile file;
    DumpProblem error;
    EXPECT_FALSE(
        cpuprobe::dumps::read_dump_file(text + "CPUID 00000005.0: 00000000 00000000 00000000 00000000\n", file, error));
    EXPECT_EQ(error.line, cpuprobe::dumps::kMaxSectionAnswers + 1);
    EXPECT_EQ(error.message, "more than 4096 answers in one section");
}

// A file with a fault on every line says so a bounded number of times.
TEST(DumpBounds, WarningsAreBounded) {
    std::string text = kRegisterLeaf0;
    for (int i = 0; i < 1000; ++i) text += "CPUID " + std::to_string(10000000 + i) + ": 1 2 3\n";
    DumpFile file;
    DumpProblem error;
    ASSERT_TRUE(cpuprobe::dumps::read_dump_file(text, file, error)) << error.message;
    const auto &warnings = file.machines.front().warnings;
    ASSERT_EQ(warnings.size(), cpuprobe::dumps::kMaxDumpWarnings + 1);
    EXPECT_EQ(warnings.back().message, "900 more warnings left out");
}

TEST(DumpBounds, EveryRangesMaximumIsBounded) {
    // A maximum 255 leaves past the first is the most a view reads; 4096
    // past it is no processor's, and the leaves past the bound are not read.
    for (const uint32_t first : {0x0u, 0x40000000u, 0x80000000u, 0xC0000000u}) {
        SCOPED_TRACE(first);
        const std::string leaf0 = first == 0 ? "" : own_line(0, 0xD);
        const DumpRead fine = read(leaf0 + own_line(first, first + 0xFF));
        EXPECT_TRUE(fine.ok) << fine.error.message;
        EXPECT_TRUE(fine.warnings.empty());
        expect_one_warning(read(leaf0 + own_line(first, first + 0x1000)), first == 0 ? 1u : 2u,
                           "beyond any processor's");
    }
}

// Maximum leaves that are odd but not absurd read; the decoder's view bounds them.
TEST(DumpBounds, MaximumLeavesOfRealProcessorsRead) {
    // clang-format off
    const std::string cases[] = {
        // The highest maximum the decoder's view reads in full.
        "CPUID 00000000.0: 000000ff 756e6547 6c65746e 49656e69\n",
        // Older processors answer 0x80000000 with another leaf's data (Pentium III).
        kOwnLeaf0 + "CPUID 80000000.0: 03020101 00000000 00000000 0c040843\n",
        kLibcpuidLeaf0 + "ext_cpuid[0]=03020101 00000000 00000000 0c040843\n",
        // No hypervisor: 0x40000000 answers with the highest basic leaf's data.
        kOwnLeaf0 + "CPUID 40000000.0: 00000bb8 00000000 00000000 00000000\n",
        kOwnLeaf0 + "CPUID 80000000.0: 800000ff 00000000 00000000 00000000\n",
    };
    // clang-format on
    for (const std::string &text : cases) {
        const DumpRead got = read(text);
        EXPECT_TRUE(got.ok) << text << "line " << got.error.line << ": " << got.error.message;
    }
}

}  // namespace
}  // namespace cpuprobe_test
