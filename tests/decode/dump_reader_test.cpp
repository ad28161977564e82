// Reading saved dumps: the three formats give the answers of the same
// processor, each format's section headers and the register-dump subleaf
// rules, normal text variations, and the corpus of real machines. What a
// reader warns about and refuses: dump_reader_cases_test.cpp; machines,
// placements and bounds read back: dump_round_trip_test.cpp.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dump_round_trip.h"
#include "dumps/reader.h"
#include "fixtures.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::RecordedCpuid;

std::string replace_all(std::string text, const std::string &from, const std::string &to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Leaves 0 and 1 of an Intel processor in each format.
const std::string kOwnLeaf0 = "CPUID 00000000.0: 0000000d 756e6547 6c65746e 49656e69\n";
const std::string kRegisterLeaf0 = "CPUID 00000000: 0000000D-756E6547-6C65746E-49656E69\n";
const std::string kLibcpuidLeaf0 = "basic_cpuid[0]=0000000d 756e6547 6c65746e 49656e69\n";
const std::string kOwn1 = "CPUID 00000001.0: 000a0671 07080800 fffa3203 1f8bfbff\n";
const std::string kRegister1 = "CPUID 00000001: 000A0671-07080800-FFFA3203-1F8BFBFF\n";
const std::string kLibcpuid1 = "basic_cpuid[1]=000a0671 07080800 fffa3203 1f8bfbff\n";

// ---------------------------------------------------------------------------
// The fixtures render our own dumps of two processors in the foreign formats:
// reader_xeon_register_dump.txt is intel_xeon_kvm.txt as CPU-info tools write
// it today ([SL] tags, banners, header pairs); reader_xeon_untagged_register_
// dump.txt as older tools did (no colon, no tags, leaf 0xD without subleaf 1);
// reader_epyc_libcpuid.txt is amd_epyc_7742.txt as libcpuid writes it (fixed
// entry counts). Each has a second logical processor with another APIC ID.

bool carried_by_every_format(uint32_t, uint32_t) { return true; }

// Without tags every subleaf is placed by its leaf's rule; the rendering
// leaves out leaf 0xD's subleaf 1, as older tools did.
bool carried_untagged(uint32_t leaf, uint32_t subleaf) { return !(leaf == 0xD && subleaf == 1); }

// libcpuid's tables: 32 basic and 32 extended leaves, and the subleaves of
// leaves 4 (8), 0xB, 0x12, 0x14 and 0x8000001D (4 each).
bool carried_by_libcpuid(uint32_t leaf, uint32_t subleaf) {
    if (leaf == 0x4) return subleaf < 8;
    if (leaf == 0xB || leaf == 0x12 || leaf == 0x14 || leaf == 0x8000001D) return subleaf < 4;
    return subleaf == 0 && (leaf < 32 || (leaf >= 0x80000000u && leaf < 0x80000020u));
}

struct Rendering {
    const char *name;
    std::string_view text;
    std::string_view own;  // the same processor in our own format
    std::vector<unsigned> numbers;
    std::vector<unsigned> apic_ids;  // leaf 1 EBX[31:24] of each section
    bool (*carried)(uint32_t leaf, uint32_t subleaf);
};

// clang-format off
const Rendering kRenderings[] = {
    {"register dump", k_reader_xeon_register_dump, k_intel_xeon_kvm, {0, 1}, {7, 6}, carried_by_every_format},
    {"untagged register dump", k_reader_xeon_untagged_register_dump, k_intel_xeon_kvm, {1, 2}, {7, 6}, carried_untagged},
    {"libcpuid", k_reader_epyc_libcpuid, k_amd_epyc_7742, {0, 1}, {0, 1}, carried_by_libcpuid},
};
// clang-format on

TEST(ReadDump, ForeignFormatsGiveTheAnswersOfOurOwn) {
    for (const Rendering &rendering : kRenderings) {
        SCOPED_TRACE(rendering.name);
        const DumpRead got = read(rendering.text);
        ASSERT_TRUE(got.ok) << "line " << got.error.line << ": " << got.error.message;
        const RecordedCpuid own = first_processor(rendering.own);
        ASSERT_EQ(got.machine.processors.size(), rendering.numbers.size());
        for (std::size_t i = 0; i < got.machine.processors.size(); ++i) {
            const auto &section = got.machine.processors[i];
            EXPECT_EQ(section.number, rendering.numbers[i]);
            EXPECT_EQ(section.cpuid.query(1, 0).ebx >> 24, rendering.apic_ids[i]);
        }
        const RecordedCpuid &first = got.machine.processors.front().cpuid;
        for (const auto &[key, registers] : own.answers()) {
            const auto [leaf, subleaf] = key;
            SCOPED_TRACE(testing::Message() << std::hex << "leaf " << leaf << " subleaf " << subleaf);
            if (rendering.carried(leaf, subleaf)) {
                EXPECT_TRUE(first.has(leaf, subleaf));
                EXPECT_EQ(first.query(leaf, subleaf), registers);
            } else {
                EXPECT_FALSE(first.has(leaf, subleaf));
            }
        }
    }
}

TEST(ReadDump, LibcpuidEntriesBeyondTheMaximumAreKeptAsData) {
    const auto machine = read_machine(k_reader_epyc_libcpuid);
    const RecordedCpuid &cpu = machine.processors.front().cpuid;
    EXPECT_EQ(cpu.query(0, 0).eax, 0x10u);
    EXPECT_TRUE(cpu.has(0x1F, 0)) << "basic_cpuid[31], past the maximum 0x10";
    EXPECT_TRUE(cpu.has(0x8000001F, 0)) << "ext_cpuid[31]";
    EXPECT_TRUE(cpu.has(0x4, 7)) << "intel_fn4[7] on an AMD processor";
    EXPECT_EQ(cpu.answers().size(), 32u + 32u + 8u + 4u * 4u - 5u) << "five entries repeat a basic or extended one";
}

TEST(ReadDump, EveryFixtureReadsBackFromOurOwnFormat) {
    for (const Rendering &rendering : kRenderings) {
        SCOPED_TRACE(rendering.name);
        const DumpRead first = read(rendering.text);
        ASSERT_TRUE(first.ok);
        const DumpRead again = read(write_own_dump(first.machine));
        ASSERT_TRUE(again.ok) << "line " << again.error.line << ": " << again.error.message;
        EXPECT_EQ(dump_difference(first.machine, again.machine), "");
    }
}

// ---------------------------------------------------------------------------

TEST(ReadDump, SectionHeadersOfEveryFormat) {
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
TEST(ReadDump, GroupAffinityHeadersNumberByTheMasksBit) {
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
TEST(ReadDump, GroupAffinityNumbersInEveryForm) {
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
        const DumpRead got = read("CPU 0:\n" + kRegisterLeaf0 + kRegister1 + c.header + "\n" + kRegisterLeaf0);
        ASSERT_TRUE(got.ok) << got.error.message;
        ASSERT_EQ(got.machine.processors.size(), 2u);
        EXPECT_EQ(got.machine.processors[1].number, c.number == 0 ? 1u : c.number);
    }
}

// A leaf documented with one answer, listed twice with different ones, is
// a conflict; any other leaf listed twice is read as subleaves 0 and 1.
TEST(ReadDump, OnlyLeavesOfOneAnswerConflictWhenRepeated) {
    struct Case {
        uint32_t leaf;
        bool one_answer;
    };
    const Case cases[] = {{0x21, true},        {0x22, false},        {0x80000000u, true},
                          {0x80000022u, true}, {0x80000023u, false}, {0x40000001u, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.leaf);
        char twice[160];
        std::snprintf(twice, sizeof(twice),
                      "CPUID %08X: 80000023-00000000-00000000-00000000\n"
                      "CPUID %08X: 80000022-00000000-00000000-00000000\n",
                      c.leaf, c.leaf);
        const std::string extended =
            c.leaf == 0x80000000u ? "" : "CPUID 80000000: 80000023-00000000-00000000-00000000\n";
        const DumpRead got = read(kRegisterLeaf0 + extended + twice);
        if (c.one_answer) {
            EXPECT_FALSE(got.ok);
            EXPECT_NE(got.error.message.find("given twice with different answers"), std::string::npos)
                << got.error.message;
        } else {
            ASSERT_TRUE(got.ok) << got.error.message;
            EXPECT_TRUE(got.machine.processors[0].cpuid.has(c.leaf, 1));
        }
    }
}

// Untagged answers take their subleaves from their own processor's list.
TEST(ReadDump, UntaggedSubleavesCountWithinEachProcessor) {
    const std::string leaf4 =
        "CPUID 00000004: 1C004121-01C0003F-0000003F-00000000\n"
        "CPUID 00000004: 1C004143-01C0003F-000003FF-00000000\n";
    const DumpRead got = read(kRegisterLeaf0 + leaf4 + kRegisterLeaf0 + leaf4);
    ASSERT_TRUE(got.ok) << got.error.message;
    ASSERT_EQ(got.machine.processors.size(), 2u);
    for (const auto &p : got.machine.processors) {
        EXPECT_TRUE(p.cpuid.has(4, 0) && p.cpuid.has(4, 1)) << "cpu " << p.number;
    }
}

// XSAVE's untagged list: subleaf 1 (EAX 1Fh: all five of its flags, and
// PT's supervisor state in ECX bit 8), then components 2 and 8.
TEST(ReadDump, UntaggedXsaveListsSubleaf1ThenEachComponent) {
    const DumpRead got = read(kRegisterLeaf0 +
                              "CPUID 0000000D: 00000007-00000340-00000340-00000000\n"
                              "CPUID 0000000D: 0000001F-00000340-00000100-00000000\n"
                              "CPUID 0000000D: 00000100-00000240-00000000-00000000\n"
                              "CPUID 0000000D: 00000080-00000000-00000001-00000000\n");
    ASSERT_TRUE(got.ok) << got.error.message;
    const auto &cpu = got.machine.processors[0].cpuid;
    EXPECT_EQ(cpu.query(0xD, 1).eax, 0x1Fu);
    EXPECT_EQ(cpu.query(0xD, 2).eax, 0x100u);
    EXPECT_EQ(cpu.query(0xD, 8).eax, 0x80u);
}

// Lines of a register dump that only look like headers, between one
// processor's register lines, leave it one processor.
TEST(ReadDump, WhatOnlyResemblesAHeaderSplitsNoProcessor) {
    for (const char *line :
         {"--------", "------[ Notes ]------", "------[ Logical CPU #x ]------", "------[ Logical CPU #3 ]",
          "CPU#3 Model: x", "CPU Type: x", "CPU 3: x", "Group: 0x00 Affinity mask: none"}) {
        SCOPED_TRACE(line);
        const DumpRead got = read("------[ Logical CPU #3 ]------\n" + kRegisterLeaf0 + line + "\n" + kRegister1);
        ASSERT_TRUE(got.ok) << got.error.message;
        ASSERT_EQ(got.machine.processors.size(), 1u);
        EXPECT_EQ(got.machine.processors[0].number, 3u);
        EXPECT_TRUE(got.machine.processors[0].cpuid.has(1, 0));
        EXPECT_TRUE(got.warnings.empty()) << got.warnings.front().message;
    }
}

TEST(ReadDump, SectionsAndWhatIsNotOne) {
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
        {"processors separated by blank lines only", kRegisterLeaf0 + kRegister1 + "\n" + kRegisterLeaf0 + kRegister1,
         {0, 1}},
        {"processors not separated at all", kRegisterLeaf0 + kRegister1 + kRegisterLeaf0 + kRegister1 + kRegisterLeaf0,
         {0, 1, 2}},
        {"after a header, numbered on from it", "CPU 4:\n" + kRegisterLeaf0 + kRegister1 + kRegisterLeaf0, {4, 5}},
        {"our own format run together", kOwnLeaf0 + kOwn1 + kOwnLeaf0, {0, 1}},
        {"libcpuid's run together", kLibcpuidLeaf0 + kLibcpuid1 + kLibcpuidLeaf0, {0, 1}},
        {"leaf 0 given twice at the start is one answer", kRegisterLeaf0 + kRegisterLeaf0 + kRegister1, {0}},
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

// ---------------------------------------------------------------------------

TEST(ReadDump, SubleavesOfTheRegisterDumpText) {
    struct Answer {
        uint32_t leaf, subleaf;
        bool present;
        uint32_t eax;
    };
    struct Case {
        const char *name;
        const char *lines;  // after leaf 0
        std::vector<Answer> answers;
    };
    // clang-format off
    const Case cases[] = {
        {"the tag is hex",
         "CPUID 0000000D: 00000001-00000000-00000001-00000000 [SL 0A]\n",
         {{0xD, 10, true, 1}, {0xD, 0, false, 0}}},
        {"comments follow the tag",
         "CPUID 00000004: 00000002-00000000-00000000-00000000 [SL 02] [L2U: 1 MB]\n",
         {{4, 2, true, 2}}},
        {"an untagged line is subleaf 0", "CPUID 00000007: 00000007-00000000-00000000-00000000 [AVX2]\n",
         {{7, 0, true, 7}}},
        {"a comment that starts like the tag", "CPUID 00000007: 00000007-00000000-00000000-00000000 [SLOW]\n",
         {{7, 0, true, 7}}},
        {"untagged repeats of leaves 4, 0xB and 0x8000001D count subleaves",
         "CPUID 00000004: 00000001-00000000-00000000-00000000\n"
         "CPUID 00000004: 00000002-00000000-00000000-00000000\n"
         "CPUID 0000000B: 00000003-00000000-00000000-00000000\n"
         "CPUID 00000004: 00000004-00000000-00000000-00000000\n"
         "CPUID 0000000B: 00000005-00000000-00000000-00000000\n"
         "CPUID 8000001D: 00000006-00000000-00000000-00000000\n"
         "CPUID 8000001D: 00000007-00000000-00000000-00000000\n",
         {{4, 0, true, 1}, {4, 1, true, 2}, {4, 2, true, 4}, {0xB, 0, true, 3}, {0xB, 1, true, 5},
          {0x8000001D, 0, true, 6}, {0x8000001D, 1, true, 7}}},
        {"untagged repeats of leaf 0xD: subleaf 1, then the components of XCR0 and IA32_XSS",
         "CPUID 0000000D: 00000207-00000340-00000340-00000000\n"
         "CPUID 0000000D: 0000000F-00000350-00000100-00000000\n"
         "CPUID 0000000D: 00000100-00000240-00000000-00000000\n"
         "CPUID 0000000D: 00000010-00000000-00000001-00000000\n"
         "CPUID 0000000D: 00000008-00000340-00000000-00000000\n",
         {{0xD, 0, true, 0x207}, {0xD, 1, true, 0xF}, {0xD, 2, true, 0x100}, {0xD, 8, true, 0x10},
          {0xD, 9, true, 8}, {0xD, 3, false, 0}}},
        {"untagged repeats of leaf 0xD: older tools leave subleaf 1 out",
         "CPUID 0000000D: 00000207-00000340-00000340-00000000\n"
         "CPUID 0000000D: 00000100-00000240-00000000-00000000\n"
         "CPUID 0000000D: 00000008-00000340-00000000-00000000\n",
         {{0xD, 2, true, 0x100}, {0xD, 9, true, 8}, {0xD, 1, false, 0}}},
        {"untagged repeats of leaf 0xD, cut short: as far as the tool went",
         "CPUID 0000000D: 00000207-00000340-00000340-00000000\n"
         "CPUID 0000000D: 0000000F-00000350-00000100-00000000\n",
         {{0xD, 1, true, 0xF}, {0xD, 2, false, 0}}},
        {"untagged repeats of a bitmap leaf: the subleaves subleaf 0 names",
         "CPUID 00000010: 00000000-0000000A-00000000-00000000\n"
         "CPUID 00000010: 0000000A-00000600-00000004-0000000F\n"
         "CPUID 00000010: 00000059-00000000-00000004-00000007\n",
         {{0x10, 1, true, 0xA}, {0x10, 3, true, 0x59}, {0x10, 2, false, 0}}},
        {"a list longer than the rule names: subleaves in order",
         "CPUID 0000000F: 00000000-00000000-00000000-00000000\n"
         "CPUID 0000000F: 00000001-00000000-00000000-00000000\n"
         "CPUID 0000000F: 00000002-00000000-00000000-00000000\n",
         {{0xF, 1, true, 1}, {0xF, 2, true, 2}}},
        {"untagged repeats of other leaves with subleaves list them in order",
         "CPUID 00000007: 00000001-00000000-00000000-00000000\n"
         "CPUID 00000007: 00000002-00000000-00000000-00000000\n"
         "CPUID 00000018: 00000001-00000000-00000000-00000000\n"
         "CPUID 00000018: 00000003-00000000-00000000-00000000\n",
         {{7, 0, true, 1}, {7, 1, true, 2}, {0x18, 1, true, 3}}},
        {"an identical repeat of a leaf without subleaves is one answer",
         "CPUID 00000002: 00000001-00000000-00000000-00000000\n"
         "CPUID 00000002: 00000001-00000000-00000000-00000000\n",
         {{2, 0, true, 1}, {2, 1, false, 0}}},
        {"an untagged repeat after tagged lines counts them",
         "CPUID 00000004: 00000001-00000000-00000000-00000000 [SL 00]\n"
         "CPUID 00000004: 00000002-00000000-00000000-00000000 [SL 01]\n"
         "CPUID 00000004: 00000003-00000000-00000000-00000000\n",
         {{4, 2, true, 3}}},
        {"older tools: no colon, blanks and a tab",
         "CPUID 00000004  \t00000001-00000000-00000000-00000000\n"
         "CPUID 00000004 00000002-00000000-00000000-00000000\n",
         {{4, 0, true, 1}, {4, 1, true, 2}}},
        {"registers separated by blanks, a blank before the colon",
         "CPUID 00000004 :00000001 00000000 00000000 00000000\n"
         "CPUID 00000004 : 00000002\t00000000 00000000 - 00000000\n",
         {{4, 0, true, 1}, {4, 1, true, 2}}},
        {"the subleaf as .SUB", "CPUID 00000004.3: 00000003-00000000-00000000-00000000\n", {{4, 3, true, 3}}},
        {"lower-case hex", "CPUID 8000001d: 0000000a-00000000-00000000-00000000 [SL 1f]\n", {{0x8000001D, 0x1F, true, 10}}},
        {"each section counts its own repeats",
         "CPUID 00000004: 00000001-00000000-00000000-00000000\n"
         "CPUID Registers (CPU #1):\n"
         "CPUID 00000000: 0000000D-756E6547-6C65746E-49656E69\n"
         "CPUID 00000004: 00000009-00000000-00000000-00000000\n",
         {{4, 0, true, 9}, {4, 1, false, 0}}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DumpRead got = read(kRegisterLeaf0 + c.lines);
        ASSERT_TRUE(got.ok) << "line " << got.error.line << ": " << got.error.message;
        const RecordedCpuid &cpu = got.machine.processors.back().cpuid;
        for (const Answer &a : c.answers) {
            EXPECT_EQ(cpu.has(a.leaf, a.subleaf), a.present) << std::hex << a.leaf << "." << a.subleaf;
            if (a.present) {
                EXPECT_EQ(cpu.query(a.leaf, a.subleaf).eax, a.eax) << std::hex << a.leaf << "." << a.subleaf;
            }
        }
    }
}

// Maximum leaves that are odd but not absurd read; the decoder's view bounds them.
TEST(ReadDump, MaximumLeavesOfRealProcessorsRead) {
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

// ---------------------------------------------------------------------------

TEST(ReadDump, NormalTextVariationsReadTheSame) {
    struct Variation {
        const char *name;
        std::function<std::string(const std::string &)> apply;
    };
    // clang-format off
    const Variation variations[] = {
        {"CRLF line ends", [](const std::string &t) { return replace_all(t, "\n", "\r\n"); }},
        {"a UTF-8 BOM", [](const std::string &t) { return "\xEF\xBB\xBF" + t; }},
        {"trailing blanks", [](const std::string &t) { return replace_all(t, "\n", " \t \n"); }},
        {"leading blanks", [](const std::string &t) { return "  " + replace_all(t, "\n", "\n\t "); }},
        {"blank lines between", [](const std::string &t) { return replace_all(t, "\n", "\n\n"); }},
        {"no final line end", [](const std::string &t) { return t.substr(0, t.find_last_not_of('\n') + 1); }},
        {"all of them", [](const std::string &t) { return "\xEF\xBB\xBF " + replace_all(t, "\n", " \r\n\r\n"); }},
    };
    // clang-format on
    const std::string_view dumps[] = {k_intel_xeon_kvm, k_reader_xeon_register_dump,
                                      k_reader_xeon_untagged_register_dump, k_reader_epyc_libcpuid};
    for (const std::string_view dump : dumps) {
        const DumpRead plain = read(dump);
        ASSERT_TRUE(plain.ok);
        for (const Variation &v : variations) {
            SCOPED_TRACE(std::string(v.name) + " of " + std::string(dump.substr(0, 40)));
            const DumpRead varied = read(v.apply(std::string(dump)));
            ASSERT_TRUE(varied.ok) << "line " << varied.error.line << ": " << varied.error.message;
            EXPECT_EQ(dump_difference(plain.machine, varied.machine), "");
        }
    }
}

// ---------------------------------------------------------------------------

// The corpus of real processors: every dump reads, with as many sections as
// the peer's reading counts, and reads back from our own format.
TEST(ReadDump, EveryCorpusDumpReads) {
    for (std::size_t i = 0; i < kCorpusMachineCount; ++i) {
        const CorpusMachine &machine = kCorpusMachines[i];
        SCOPED_TRACE(machine.path);
        const DumpRead got = read(text_of(machine));
        ASSERT_TRUE(got.ok) << "line " << got.error.line << ": " << got.error.message;
        if (machine.logical_cpus_in_dump >= 0) {
            EXPECT_EQ(got.machine.processors.size(), std::size_t(machine.logical_cpus_in_dump));
        }
        const DumpRead again = read(write_own_dump(got.machine));
        ASSERT_TRUE(again.ok) << "line " << again.error.line << ": " << again.error.message;
        EXPECT_EQ(dump_difference(got.machine, again.machine), "");
    }
    EXPECT_GT(kCorpusMachineCount, 0u);
}

}  // namespace
}  // namespace cpuprobe_test
