// The cpuid tool's raw output read as it comes (cpuid -r, cpuid -1 -r, its
// raw files from before 2010, the deductions some versions print with -r),
// what it cannot use warned about, and our machines written in its format
// and read back with the same answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "answers.h"
#include "dumps/cpuid_tool_writer.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::Registers;

// One answer as cpuid -r writes it; `subleaf` -1 for the old form without one.
std::string raw(uint32_t leaf, int subleaf, Registers r) {
    // Holds the longest line formatted here: the subleaf form for leaf 4, subleaf 1, with its four
    // registers, comes to about 80 characters.
    char line[128];
    if (subleaf < 0) {
        std::snprintf(line, sizeof(line), "   0x%08x: eax=0x%08x ebx=0x%08x ecx=0x%08x edx=0x%08x\n", leaf, r.eax,
                      r.ebx, r.ecx, r.edx);
    } else {
        // %02x pads to at least two digits, so subleaf 1 prints as 0x01 while 0x100 keeps all
        // three digits.
        std::snprintf(line, sizeof(line), "   0x%08x 0x%02x: eax=0x%08x ebx=0x%08x ecx=0x%08x edx=0x%08x\n", leaf,
                      subleaf, r.eax, r.ebx, r.ecx, r.edx);
    }
    return line;
}

// A made-up Intel processor: leaf 0 (highest leaf 0xB, "GenuineIntel"), leaf 1, two caches of leaf 4.
const Registers kLeaf0{0x0000000b, 0x756e6547, 0x6c65746e, 0x49656e69};
const Registers kLeaf1{0x000306c3, 0x02100800, 0x7ffafbff, 0xbfebfbff};
// The three leaf 4 answers differ from one another. A subleaf read in the wrong place, or a second
// answer for the same subleaf, therefore shows up as a mismatch.
const Registers kCache0{0x1c004121, 0x01c0003f, 0x0000003f, 0};
const Registers kCache1{0x1c004122, 0x01c0003f, 0x0000003f, 0};
const Registers kCache2{0x1c004143, 0x01c0003f, 0x000001ff, 0};
const std::string kProcessor = raw(0, 0, kLeaf0) + raw(1, 0, kLeaf1) + raw(4, 0, kCache0) + raw(4, 1, kCache1);

// One variant of the format and what reading it must give. Every variant is expected to read, not
// to be refused.
struct Case {
    const char *variant;
    std::string text;
    // Processor numbers in the order the sections appear, not sorted.
    std::vector<unsigned> processors;
    std::size_t answers;                // over every processor
    // Each entry is a prefix: a warning passes when it starts with that text, so a long message
    // need only give its start.
    std::vector<std::string> warnings;  // "LINE: " and how the message starts
};

// clang-format off
const Case kCases[] = {
    {"cpuid -r: each CPU N: section is a logical processor",
     "CPU 0:\n" + kProcessor + "CPU 1:\n" + kProcessor, {0, 1}, 8, {}},
    {"cpuid -1 -r: CPU: is the one processor", "CPU:\n" + kProcessor, {0}, 4, {}},
    {"the numbers the headers give, in their order", "CPU 3:\n" + kProcessor + "CPU 1:\n" + kProcessor, {3, 1}, 8, {}},
    {"probes of ranges the processor lacks are answers like any other",
     "CPU 0:\n" + kProcessor + raw(0x20000000, 0, {}) + raw(0x40000100, 0, {}) + raw(0x80860000, 0, {}) +
         raw(0xc0000000, 0, {}),
     {0}, 8, {}},
    {"the tool's deductions are passed over",
     "CPU 0:\n" + kProcessor + "   (multi-processing synth): multi-core (c=4), hyper-threaded (t=2)\n"
                               "   (uarch synth) = Intel Haswell {Haswell}, 22nm\n",
     {0}, 4, {}},
    {"raw files without a subleaf list a leaf's subleaves in order",
     "CPU 0:\n" + raw(0, -1, kLeaf0) + raw(1, -1, kLeaf1) + raw(4, -1, kCache0) + raw(4, -1, kCache1) +
         raw(4, -1, kCache2),
     {0}, 5, {}},
    {"CRLF, tabs and a subleaf of three digits",
     "CPU 0:\r\n\t0x00000000 0x00: eax=0x0000000b ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\r\n"
     "\t0x0000000d 0x100: eax=0x00000001 ebx=0x00000002 ecx=0x00000003 edx=0x00000004\r\n",
     {0}, 2, {}},
    {"a line cut short",
     "CPU 0:\n" + kProcessor + "   0x00000004 0x02: eax=0x1c00", {0}, 4,
     {"6: CPUID line cut short: \"0x00000004 0x02: eax=0x1c00\""}},
    {"a processor without leaf 0 is left out, the others read",
     "CPU 0:\n" + kProcessor + "CPU 3:\n" + raw(1, 0, kLeaf1) + "CPU 4:\n", {0}, 4,
     {"6: section without leaf 0 (cpu 3): its 1 answers are left out"}},
    {"text stuck to a register",
     "CPU 0:\n" + kProcessor + "   0x00000006 0x00: eax=0x00000077 ebx=0x00000002 ecx=0x00000009 edx=0x00000000h\n",
     {0}, 4, {"6: not a cpuid -r line: \"0x00000006 0x00: eax=0x00000077 ebx=0x00...\" (expected"}},
    {"a register of nine digits",
     "CPU 0:\n" + kProcessor + "   0x00000006 0x00: eax=0x000000077 ebx=0x00000002 ecx=0x00000009 edx=0x00000000\n",
     {0}, 4, {"6: not a cpuid -r line"}},
    {"a decoded line amid the raw ones",
     "CPU 0:\n" + kProcessor + "   vendor_id = \"GenuineIntel\"\n", {0}, 4,
     {"6: not a cpuid -r line: \"vendor_id = \"GenuineIntel\"\""}},
};
// clang-format on

TEST(CpuidToolFormat, ReadsEachVariantAndWarnsAboutWhatItCannotUse) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.variant);
        // A refusal fails the test here. The empty file returned then trips the size assertion,
        // which ends the loop for the remaining cases.
        const auto file = read_or_fail(c.text);
        ASSERT_EQ(file.machines.size(), 1u);
        const auto &machine = file.machines.front();
        EXPECT_EQ(numbers_of(machine.machine), c.processors);
        EXPECT_EQ(answer_count(machine.machine), c.answers);
        const auto warnings = warnings_of(machine);
        // The counts must match before the warnings are compared in pairs. When they don't, the
        // printed list shows every warning that was given.
        ASSERT_EQ(warnings.size(), c.warnings.size()) << ::testing::PrintToString(warnings);
        for (std::size_t i = 0; i < warnings.size(); ++i) {
            // rfind with start position 0 can only match at the beginning, so this checks that the
            // warning starts with the expected text.
            EXPECT_EQ(warnings[i].rfind(c.warnings[i], 0), 0u) << warnings[i];
        }
    }
}

// Both forms must store cache answer 2 under subleaf 2. The tagged file gets it from its second
// column, the untagged one because it is the third leaf 4 line. The untagged file has no leaf 1
// and still reads.
TEST(CpuidToolFormat, TheSubleafIsTheSecondColumnOrTheAnswersPlace) {
    const auto tagged = read_or_fail("CPU 0:\n" + kProcessor + raw(4, 2, kCache2));
    const auto untagged =
        read_or_fail("CPU 0:\n" + raw(0, -1, kLeaf0) + raw(4, -1, kCache0) + raw(4, -1, kCache1) + raw(4, -1, kCache2));
    for (const auto *file : {&tagged, &untagged}) {
        const auto &cpu = file->machines.front().machine.processors.front().cpuid;
        EXPECT_EQ(cpu.query(4, 0), kCache0);
        EXPECT_EQ(cpu.query(4, 1), kCache1);
        EXPECT_EQ(cpu.query(4, 2), kCache2);
    }
    // A leaf outside every range the processor has is stored and queried under its own number,
    // like any other leaf.
    const auto probes = read_or_fail("CPU 0:\n" + kProcessor + raw(0x80860000, 0, {1, 2, 3, 4}));
    EXPECT_EQ(probes.machines.front().machine.processors.front().cpuid.query(0x80860000, 0), (Registers{1, 2, 3, 4}));
}

TEST(CpuidToolFormat, WhatHoldsNoProcessorIsRefusedSayingWhy) {
    const struct {
        const char *what;
        std::string text;
        std::string refusal;
    } cases[] = {
        {"cpuid's decoded output",
         "CPU 0:\n   vendor_id = \"GenuineIntel\"\n   version information (1/eax):\n      family = 0x6 (6)\n",
         "0: cpuid's decoded output holds no registers: save them with cpuid -r"},
        {"no processor with leaf 0", "CPU 3:\n" + raw(1, 0, kLeaf1), "1: section without leaf 0 (cpu 3)"},
        {"two answers for one subleaf", "CPU 0:\n" + kProcessor + raw(4, 1, kCache2),
         "6: CPUID 00000004.1 given twice with different answers (lines 5 and 6)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(refusal_of(c.text), c.refusal);
    }
}

// Builds a processor from pairs of (leaf, subleaf) and registers. With `placed`, it also gets a
// placement made from its number, so processor 5 gets {0, 2, 5}.
cpuprobe::LogicalProcessor processor(unsigned number,
                                     std::vector<std::pair<std::pair<uint32_t, uint32_t>, Registers>> answers,
                                     bool placed = false) {
    cpuprobe::LogicalProcessor p;
    p.number = number;
    for (const auto &[key, r] : answers) p.cpuid.set(key.first, key.second, r);
    if (placed) p.placement = cpuprobe::Placement{0, number / 2, number};
    return p;
}

TEST(CpuidToolFormat, OurMachinesWrittenInItReadBackWithTheSameAnswers) {
    // These answers cover a two-digit and a three-digit subleaf of leaf 0xD, a leaf near the top
    // of a range, and an all-zero answer.
    const std::vector<std::pair<std::pair<uint32_t, uint32_t>, Registers>> answers = {
        {{0, 0}, kLeaf0},
        {{1, 0}, kLeaf1},
        {{4, 0}, kCache0},
        {{4, 1}, kCache1},
        {{0xd, 0x3f}, {1, 2, 3, 4}},
        {{0xd, 0x100}, {5, 6, 7, 8}},
        {{0x80000000, 0}, {0x80000008, 0, 0, 0}},
        {{0x8fffffff, 0}, {9, 9, 9, 9}},
        {{0xc0000000, 0}, {}}};
    cpuprobe::Machine machine;
    // Processor 2 has no answers, and the numbers skip 3 and 4. The written file must keep the
    // given numbers and drop processor 2.
    machine.processors = {processor(0, answers, true), processor(1, answers, true), processor(2, {}, true),
                          processor(5, answers, true)};
    const std::string written = cpuprobe::dumps::format_cpuid_tool_machine(machine);
    // With several processors, each section gets a numbered header followed by the indented raw
    // lines.
    EXPECT_EQ(written.substr(0, 8), "CPU 0:\n ");
    EXPECT_NE(written.find("\n   0x00000004 0x01: eax=0x1c004122 ebx=0x01c0003f ecx=0x0000003f edx=0x00000000\n"),
              std::string::npos)
        << written;
    EXPECT_EQ(written.find("CPU 2:"), std::string::npos) << "a processor that was not read has nothing to write";

    const auto back = read_or_fail(written);
    ASSERT_EQ(back.machines.size(), 1u);
    EXPECT_TRUE(back.machines.front().warnings.empty());
    const auto &read = back.machines.front().machine;
    // Processor 2 is gone, and 5 keeps its number rather than becoming 2.
    EXPECT_EQ(numbers_of(read), (std::vector<unsigned>{0, 1, 5}));
    for (const auto &p : read.processors) {
        // Every processor was built from the same answers, so each one is compared with processor
        // 0's.
        EXPECT_EQ(p.cpuid.answers(), machine.processors.front().cpuid.answers()) << "cpu " << p.number;
        EXPECT_FALSE(p.placement) << "the format holds no placement";
    }

    // One processor 0 without a placement is written as cpuid -1 -r writes it.
    cpuprobe::Machine one;
    one.processors = {processor(0, answers)};
    const std::string single = cpuprobe::dumps::format_cpuid_tool_machine(one);
    // The header carries no number, and reading it back must give the same answers.
    EXPECT_EQ(single.substr(0, 5), "CPU:\n");
    const auto single_back = read_or_fail(single);
    EXPECT_EQ(single_back.machines.front().machine.processors.front().cpuid.answers(),
              one.processors.front().cpuid.answers());
}

}  // namespace
}  // namespace cpuprobe_test
