// The CPUID lines of the register-dump text common CPU-info tools write:
// subleaves tagged [SL xx] or .SUB, or placed by their leaf's rule when
// untagged (XSAVE's list among them) and counted within each processor;
// which leaves repeated with other answers conflict; words and tags that end
// where the format says (ours too); blanks of every kind around a line; and
// text that only resembles another format.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dump_text.h"
#include "fixtures.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::RecordedCpuid;

// Each case puts its lines after the leaf-0 line and checks the listed answers of the last
// processor read. An absent answer checks that has() is false: in the first case, [SL 0A] places
// the line at subleaf 10, so subleaf 0 stays empty. In the XSAVE case, subleaf 0's EAX 0x207 sets
// bits 0, 1, 2 and 9, and subleaf 1's ECX 0x100 sets bit 8. The three lines after subleaf 1
// therefore land on 2, 8 and 9 in rising order, and 3 stays empty.
TEST(RegisterDump, SubleavesOfTheRegisterDumpText) {
    // One expected (leaf, subleaf): present is what has() must return, and eax is compared only
    // when present is true.
    struct Answer {
        uint32_t leaf, subleaf;
        bool present;
        uint32_t eax;
    };
    struct Case {
        // In the bitmap-leaf case, subleaf 0's EBX 0xA sets bits 1 and 3, so the two repeats
        // become subleaves 1 and 3 and subleaf 2 stays absent.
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
        // The name of the failing case is shown with any failure inside this loop.
        SCOPED_TRACE(c.name);
        // kRegisterLeaf0 makes the text start a processor, so each case's lines are read within
        // that processor.
        const DumpRead got = read(kRegisterLeaf0 + c.lines);
        ASSERT_TRUE(got.ok) << "line " << got.error.line << ": " << got.error.message;
        // back() rather than [0] because the last case opens a second processor. That processor
        // holds leaf 4 only once, so its leaf 4 goes to subleaf 0 (EAX 9) and subleaf 1 stays
        // absent.
        const RecordedCpuid &cpu = got.machine.processors.back().cpuid;
        for (const Answer &a : c.answers) {
            // The leaf and subleaf are streamed in hex so a failure names the answer it concerns.
            EXPECT_EQ(cpu.has(a.leaf, a.subleaf), a.present) << std::hex << a.leaf << "." << a.subleaf;
            // A missing answer has no registers to compare, so EAX is checked only for present
            // ones.
            if (a.present) {
                EXPECT_EQ(cpu.query(a.leaf, a.subleaf).eax, a.eax) << std::hex << a.leaf << "." << a.subleaf;
            }
        }
    }
}

// Untagged answers take their subleaves from their own processor's list.
TEST(RegisterDump, UntaggedSubleavesCountWithinEachProcessor) {
    const std::string leaf4 =
        "CPUID 00000004: 1C004121-01C0003F-0000003F-00000000\n"
        "CPUID 00000004: 1C004143-01C0003F-000003FF-00000000\n";
    // The second leaf-0 line follows other leaves, so it opens a second processor. If the count of
    // leaf 4's repeats carried across, that processor's lines would become subleaves 2 and 3 and
    // has(4, 0) would fail.
    const DumpRead got = read(kRegisterLeaf0 + leaf4 + kRegisterLeaf0 + leaf4);
    ASSERT_TRUE(got.ok) << got.error.message;
    ASSERT_EQ(got.machine.processors.size(), 2u);
    for (const auto &p : got.machine.processors) {
        // Both subleaves are checked in one condition; the streamed number tells which processor
        // failed.
        EXPECT_TRUE(p.cpuid.has(4, 0) && p.cpuid.has(4, 1)) << "cpu " << p.number;
    }
}

// XSAVE's untagged list: subleaf 1 (EAX 1Fh: all five of its flags, and
// PT's supervisor state in ECX bit 8), then components 2 and 8.
TEST(RegisterDump, UntaggedXsaveListsSubleaf1ThenEachComponent) {
    // Subleaf 0's EAX 7 names components 0 to 2, and subleaf 1's ECX 0x100 names component 8. So
    // after subleaf 1 the remaining lines go to 2 and then 8.
    const DumpRead got = read(kRegisterLeaf0 +
                              "CPUID 0000000D: 00000007-00000340-00000340-00000000\n"
                              "CPUID 0000000D: 0000001F-00000340-00000100-00000000\n"
                              "CPUID 0000000D: 00000100-00000240-00000000-00000000\n"
                              "CPUID 0000000D: 00000080-00000000-00000001-00000000\n");
    ASSERT_TRUE(got.ok) << got.error.message;
    const auto &cpu = got.machine.processors[0].cpuid;
    // EAX 0x1F here confirms that the second line was placed at subleaf 1, not at a component.
    EXPECT_EQ(cpu.query(0xD, 1).eax, 0x1Fu);
    EXPECT_EQ(cpu.query(0xD, 2).eax, 0x100u);
    EXPECT_EQ(cpu.query(0xD, 8).eax, 0x80u);
}

// A leaf documented with one answer, listed twice with different ones, is
// a conflict; any other leaf listed twice is read as subleaves 0 and 1.
TEST(RegisterDump, OnlyLeavesOfOneAnswerConflictWhenRepeated) {
    struct Case {
        uint32_t leaf;
        bool one_answer;
    };
    // The cases mix basic, extended and 0x4000xxxx leaves; one_answer marks the leaves the reader
    // must treat as having a single answer.
    const Case cases[] = {{0x21, true},        {0x22, false},        {0x80000000u, true},
                          {0x80000022u, true}, {0x80000023u, false}, {0x40000001u, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.leaf);
        // Each formatted line is 52 characters, so the two lines take 104 bytes plus the
        // terminator, well within 160.
        char twice[160];
        // Both lines carry the same leaf but different EAX values (0x80000023, then 0x80000022),
        // so a leaf of one answer conflicts.
        std::snprintf(twice, sizeof(twice),
                      "CPUID %08X: 80000023-00000000-00000000-00000000\n"
                      "CPUID %08X: 80000022-00000000-00000000-00000000\n",
                      c.leaf, c.leaf);
        // A line for leaf 0x80000000 with EAX 0x80000023 states the highest extended leaf, which
        // is the highest leaf tested. When the tested leaf is 0x80000000 itself, the two repeated
        // lines already carry that leaf, so nothing is added.
        const std::string extended =
            c.leaf == 0x80000000u ? "" : "CPUID 80000000: 80000023-00000000-00000000-00000000\n";
        const DumpRead got = read(kRegisterLeaf0 + extended + twice);
        // A conflict makes the whole read fail, and its message must name the cause.
        if (c.one_answer) {
            EXPECT_FALSE(got.ok);
            EXPECT_NE(got.error.message.find("given twice with different answers"), std::string::npos)
                << got.error.message;
        } else {
            // Any other leaf accepts the repeat, so the second line becomes subleaf 1.
            ASSERT_TRUE(got.ok) << got.error.message;
            EXPECT_TRUE(got.machine.processors[0].cpuid.has(c.leaf, 1));
        }
    }
}

TEST(RegisterDump, WordsAndTagsEndWhereTheFormatSays) {
    // A subleaf is one to eight hex digits; a register dump's tag closes.
    // A line that breaks either is passed over with a warning.
    expect_one_warning(read(own_line(0, 0xD) + "CPUID 00000004.000000001: 00000000 00000000 00000000 00000000\n"), 2,
                       "not a CPUID or section line");
    // Eight hex digits is the longest subleaf allowed, so this line reads without a warning. One
    // more digit turns the same line into the passed-over one above.
    const DumpRead eight = read(own_line(0, 0xD) + "CPUID 00000004.00000001: 00000000 00000000 00000000 00000000\n");
    ASSERT_TRUE(eight.ok) << eight.error.message;
    EXPECT_TRUE(eight.warnings.empty());
    EXPECT_TRUE(eight.machine.processors[0].cpuid.has(4, 1));
    // A tag without its closing bracket makes the line no CPUID line at all, rather than a line
    // with an unread tag.
    expect_one_warning(read(kRegisterLeaf0 + "CPUID 00000004: 1C004121-01C0003F-0000003F-00000000 [SL 02\n"), 2,
                       "not a CPUID line");
}

// Each line is put before leaf 0, where a section header could open a processor. The read must
// succeed whatever the reader makes of it.
TEST(RegisterDump, TextThatOnlyResemblesAnotherFormatIsPassedOver) {
    // A line "CPUID" followed by words, and a name with an index, in the
    // text around a register dump; a form feed between pages.
    for (const char *line : {"CPUID Information", "cpu[0]: 8 cores", "\f"}) {
        SCOPED_TRACE(line);
        // The odd line comes first, so if it were taken for data the read would have to fail
        // before any leaf 0.
        const DumpRead got = read(std::string(line) + "\n" + kRegisterLeaf0);
        EXPECT_TRUE(got.ok) << got.error.message;
    }
}

TEST(RegisterDump, EveryKindOfBlankAroundALineIsTrimmed) {
    // A page break or a vertical tab before a line, a CR or a tab after it.
    const std::string leaf1 = "CPUID 00000001: 000906A3-00100800-7FFAFBFF-BFEBFBFF";
    // Each blank is put both before and after the leaf-1 line, covering the leading and trailing
    // trim with one character.
    for (const char blank : {' ', '\t', '\r', '\v', '\f'}) {
        // The character code is traced because most of these blanks print as nothing.
        SCOPED_TRACE(int(blank));
        const DumpRead got = read(kRegisterLeaf0 + blank + leaf1 + blank + "\n");
        ASSERT_TRUE(got.ok) << got.error.message;
        // The streamed message is built only when the expectation fails, so front() runs only when
        // there is a warning to show.
        EXPECT_TRUE(got.warnings.empty()) << got.warnings.front().message;
        // Leaf 1 must still be found at subleaf 0 once the blanks are trimmed.
        EXPECT_TRUE(got.machine.processors[0].cpuid.has(1, 0));
    }
}

}  // namespace
}  // namespace cpuprobe_test
