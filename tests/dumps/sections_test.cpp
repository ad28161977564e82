// How a dump splits into logical processors, in every format: each format's
// section headers and the numbers they give (a group's affinity mask among
// them), what only resembles a header, a header with text after its end,
// processors run together or separated by blank lines, and a section
// without leaf 0 left out where the next one opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dump_text.h"
#include "fixtures.h"

namespace cpuprobe_test {
namespace {

TEST(Sections, SectionHeadersOfEveryFormat) {
    struct Case {
        const char *header;  // {N} stands for the number
        const std::string &leaf0;
    };
    // clang-format off
    const Case cases[] = {
        {"[cpu {N}]", kOwnLeaf0},
        {"------[ CPUID Registers / Logical CPU #{N} ]------", kRegisterLeaf0},
        {"------[ Logical CPU #{N} ]------", kRegisterLeaf0},
        {"CPUID Registers (CPU #{N}):", kRegisterLeaf0},
        {"CPUID Registers (CPU #{N} Virtual):", kRegisterLeaf0},
        {"------[ CPUID Registers / Logical CPU #{N} Virtual ]------", kRegisterLeaf0},
        {"------[ Logical CPU #{N} Virtual ]------", kRegisterLeaf0},
        {"CPU#0{N} AffMask: 0x0000000000000001", kRegisterLeaf0},
        {"CPU#0{N} AffMask: 0X0000000000000000:0000000000000001 ", kRegisterLeaf0},
        {"CPU {N}:", kRegisterLeaf0},
        {"[cpu {N}: group 0, package 1, core 2]", kOwnLeaf0},
        {"_________________ Logical CPU #{N} _________________", kLibcpuidLeaf0},
        {"___ Logical CPU #{N} ___", kLibcpuidLeaf0},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        const std::string text =
            replace_all(c.header, "{N}", "5") + "\n" + c.leaf0 + replace_all(c.header, "{N}", "12") + "\n" + c.leaf0;
        const DumpRead got = read(text);
        ASSERT_TRUE(got.ok) << "line " << got.error.line << ": " << got.error.message;
        ASSERT_EQ(got.machine.processors.size(), 2u);
        EXPECT_EQ(got.machine.processors[0].number, 5u);
        EXPECT_EQ(got.machine.processors[1].number, 12u);
        EXPECT_TRUE(got.machine.processors[1].cpuid.has(0, 0));
    }
}

// "Group: G Affinity mask: M" names the processor by its bit of the mask.
TEST(Sections, GroupAffinityHeadersNumberByTheMasksBit) {
    const DumpRead got = read("Group: 0x00 Affinity mask: 0x0000000000000004\n" + kRegisterLeaf0 +
                              "Group: 0x01 Affinity mask: 0x0000000000000001\n" + kRegisterLeaf0 +
                              "Group: 0x01 Affinity mask: 0x0000000000000003\n" + kRegisterLeaf0);
    ASSERT_TRUE(got.ok) << "line " << got.error.line << ": " << got.error.message;
    std::vector<unsigned> numbers;
    for (const auto &p : got.machine.processors) numbers.push_back(p.number);
    EXPECT_EQ(numbers, (std::vector<unsigned>{2, 64, 65})) << "a mask of two bits names no one processor: the next";
}

// The group and the mask in every form the tools write: hex with either
// prefix and either case of digit, up to 16 digits, or decimal. What fits
// none of them is no header, so the processor keeps the number it had.
TEST(Sections, GroupAffinityNumbersInEveryForm) {
    struct Case {
        const char *header;
        unsigned number;
    };
    // clang-format off
    const Case cases[] = {
        {"Group: 0x9 Affinity mask: 0x8000000000000000", 9 * 64 + 63},
        {"Group: 0xA Affinity mask: 0X10", 10 * 64 + 4},  // the mask ends the line
        {"Group: 0xb Affinity mask: 0x0000000000000002", 11 * 64 + 1},
        {"Group: 0xFFFF Affinity mask: 0x1", 65535 * 64},  // the highest group read
        {"Group: 0x10000 Affinity mask: 0x1", 0},
        {"Group: 2 Affinity mask: 8", 2 * 64 + 3},
        {"Group: 0x01 Affinity mask: 0x00000000000000001", 0},  // 17 digits
        {"Group: 0x Affinity mask: 0x0000000000000001", 0},
        {"Group: 0x01 Affinity mask: 0x0000000000000000", 0},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        const DumpRead got = read("CPU 0:\n" + kRegisterLeaf0 + kRegisterLeaf1 + c.header + "\n" + kRegisterLeaf0);
        ASSERT_TRUE(got.ok) << got.error.message;
        ASSERT_EQ(got.machine.processors.size(), 2u);
        EXPECT_EQ(got.machine.processors[1].number, c.number == 0 ? 1u : c.number);
    }
}

// Lines of a register dump that only look like headers, between one
// processor's register lines, leave it one processor.
TEST(Sections, WhatOnlyResemblesAHeaderSplitsNoProcessor) {
    for (const char *line :
         {"--------", "------[ Notes ]------", "------[ Logical CPU #x ]------", "------[ Logical CPU #3 ]",
          "CPU#3 Model: x", "CPU Type: x", "CPU 3: x", "Group: 0x00 Affinity mask: none"}) {
        SCOPED_TRACE(line);
        const DumpRead got = read("------[ Logical CPU #3 ]------\n" + kRegisterLeaf0 + line + "\n" + kRegisterLeaf1);
        ASSERT_TRUE(got.ok) << got.error.message;
        ASSERT_EQ(got.machine.processors.size(), 1u);
        EXPECT_EQ(got.machine.processors[0].number, 3u);
        EXPECT_TRUE(got.machine.processors[0].cpuid.has(1, 0));
        EXPECT_TRUE(got.warnings.empty()) << got.warnings.front().message;
    }
}

TEST(Sections, SectionsAndWhatIsNotOne) {
    struct Case {
        const char *name;
        std::string text;
        std::vector<unsigned> numbers;
    };
    // clang-format off
    const Case cases[] = {
        {"no header: one processor numbered 0", kOwnLeaf0 + "CPUID 00000001.0: 00000001 00000002 00000003 00000004\n",
         {0}},
        {"headers naming one processor twice",
         "------[ Logical CPU #3 ]------\n\nCPU#003 AffMask: 0x0000000000000008\n"
         "------[ CPUID Registers / Logical CPU #3 ]------\n" +
             kRegisterLeaf0,
         {3}},
        {"tool banners and other tables are not sections",
         "------[ Versions ]------\nProgram Version : 1.0\n------[ Logical CPU #0 ]------\n" + kRegisterLeaf0 +
             "------[ MSR Registers / Logical CPU #0 ]------\nMSR 00000017: 00000000-00000000\n",
         {0}},
        {"libcpuid version line and blank lines", "version=0.6.4\n\n" + kLibcpuidLeaf0 + "\n", {0}},
        {"our comments", "# made by hand\n[cpu 2]\n# leaf 0 follows\n" + kOwnLeaf0, {2}},
        // Leaf 0 after other leaves starts the next processor, numbered on.
        {"processors separated by blank lines only", kRegisterLeaf0 + kRegisterLeaf1 + "\n" + kRegisterLeaf0 + kRegisterLeaf1,
         {0, 1}},
        {"processors not separated at all", kRegisterLeaf0 + kRegisterLeaf1 + kRegisterLeaf0 + kRegisterLeaf1 + kRegisterLeaf0,
         {0, 1, 2}},
        {"after a header, numbered on from it", "CPU 4:\n" + kRegisterLeaf0 + kRegisterLeaf1 + kRegisterLeaf0, {4, 5}},
        {"our own format run together", kOwnLeaf0 + kOwnLeaf1 + kOwnLeaf0, {0, 1}},
        {"libcpuid's run together", kLibcpuidLeaf0 + kLibcpuidLeaf1 + kLibcpuidLeaf0, {0, 1}},
        {"leaf 0 given twice at the start is one answer", kRegisterLeaf0 + kRegisterLeaf0 + kRegisterLeaf1, {0}},
        {"headers with nothing under them are passed over",
         kRegisterLeaf0 + "------[ CPUID Registers / Logical CPU #1 ]------\n"
                          "------[ CPUID Registers / Logical CPU #2 ]------\n\n",
         {0}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DumpRead got = read(c.text);
        ASSERT_TRUE(got.ok) << "line " << got.error.line << ": " << got.error.message;
        std::vector<unsigned> numbers;
        for (const auto &p : got.machine.processors) numbers.push_back(p.number);
        EXPECT_EQ(numbers, c.numbers);
    }
}

TEST(Sections, ARegisterDumpHeaderEndsTheLine) {
    for (const char *header :
         {"------[ CPUID Registers / Logical CPU #1 ]------ (offline)", "------[ Logical CPU #1 ]------x",
          "CPUID Registers (CPU #1): 2 threads", "CPUID Registers (CPU #1 Virtual): 2 threads"}) {
        SCOPED_TRACE(header);
        const DumpRead got = read(kRegisterLeaf0 + header + "\n" + kRegisterLeaf0);
        ASSERT_TRUE(got.ok) << got.error.message;
        EXPECT_EQ(got.machine.processors.size(), 1u) << "read as a second section";
        EXPECT_TRUE(got.warnings.empty()) << "other lines of a register dump are annotations";
    }
}

TEST(Sections, ASectionWithoutLeaf0IsLeftOutWhenTheNextOneOpens) {
    const DumpRead got = read(
        "CPUID Registers (CPU #1):\nCPUID 00000001: 000A0671-07080800-FFFA3203-1F8BFBFF\n"
        "CPUID Registers (CPU #2):\n" +
        kRegisterLeaf0);
    expect_one_warning(got, 1, "section without leaf 0 (cpu 1)");
    ASSERT_EQ(got.machine.processors.size(), 1u);
    EXPECT_EQ(got.machine.processors[0].number, 2u);
}

}  // namespace
}  // namespace cpuprobe_test
