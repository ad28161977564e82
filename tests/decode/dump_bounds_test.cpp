// Reading dumps at the edges the other reader tests leave: the first leaf of
// every range held to the bound on maxima, a register-dump header with text
// after its end (no header, so its leaf 0 repeats one section's), and a
// section without leaf 0 left out where the next one opens.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fixtures.h"

namespace cpuprobe_test {
namespace {

// The one warning a read gave, on `line`.
void expect_one_warning(const DumpRead &got, unsigned line, const std::string &says) {
    ASSERT_TRUE(got.ok) << got.error.message;
    ASSERT_EQ(got.warnings.size(), 1u);
    EXPECT_EQ(got.warnings[0].line, line) << got.warnings[0].message;
    EXPECT_NE(got.warnings[0].message.find(says), std::string::npos) << got.warnings[0].message;
}

std::string own_line(uint32_t leaf, uint32_t eax) {
    char line[80];
    std::snprintf(line, sizeof(line), "CPUID %08x.0: %08x 756e6547 6c65746e 49656e69\n", leaf, eax);
    return line;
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

const std::string kRegisterLeaf0 = "CPUID 00000000: 0000000D-756E6547-6C65746E-49656E69\n";

TEST(DumpBounds, ARegisterDumpHeaderEndsTheLine) {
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

TEST(DumpBounds, ASectionWithoutLeaf0IsLeftOutWhenTheNextOneOpens) {
    const DumpRead got = read(
        "CPUID Registers (CPU #1):\nCPUID 00000001: 000A0671-07080800-FFFA3203-1F8BFBFF\n"
        "CPUID Registers (CPU #2):\n" +
        kRegisterLeaf0);
    expect_one_warning(got, 1, "section without leaf 0 (cpu 1)");
    ASSERT_EQ(got.machine.processors.size(), 1u);
    EXPECT_EQ(got.machine.processors[0].number, 2u);
}

TEST(DumpBounds, WordsAndTagsEndWhereTheFormatSays) {
    // A subleaf is one to eight hex digits; a register dump's tag closes.
    // A line that breaks either is passed over with a warning.
    expect_one_warning(read(own_line(0, 0xD) + "CPUID 00000004.000000001: 00000000 00000000 00000000 00000000\n"), 2,
                       "not a CPUID or section line");
    const DumpRead eight = read(own_line(0, 0xD) + "CPUID 00000004.00000001: 00000000 00000000 00000000 00000000\n");
    ASSERT_TRUE(eight.ok) << eight.error.message;
    EXPECT_TRUE(eight.warnings.empty());
    EXPECT_TRUE(eight.machine.processors[0].cpuid.has(4, 1));
    expect_one_warning(read(kRegisterLeaf0 + "CPUID 00000004: 1C004121-01C0003F-0000003F-00000000 [SL 02\n"), 2,
                       "not a CPUID line");
}

TEST(DumpBounds, TextThatOnlyResemblesAnotherFormatIsPassedOver) {
    // A line "CPUID" followed by words, and a name with an index, in the
    // text around a register dump; a form feed between pages.
    for (const char *line : {"CPUID Information", "cpu[0]: 8 cores", "\f"}) {
        SCOPED_TRACE(line);
        const DumpRead got = read(std::string(line) + "\n" + kRegisterLeaf0);
        EXPECT_TRUE(got.ok) << got.error.message;
    }
}

TEST(DumpBounds, EveryKindOfBlankAroundALineIsTrimmed) {
    // A page break or a vertical tab before a line, a CR or a tab after it.
    const std::string leaf1 = "CPUID 00000001: 000906A3-00100800-7FFAFBFF-BFEBFBFF";
    for (const char blank : {' ', '\t', '\r', '\v', '\f'}) {
        SCOPED_TRACE(int(blank));
        const DumpRead got = read(kRegisterLeaf0 + blank + leaf1 + blank + "\n");
        ASSERT_TRUE(got.ok) << got.error.message;
        EXPECT_TRUE(got.warnings.empty()) << got.warnings.front().message;
        EXPECT_TRUE(got.machine.processors[0].cpuid.has(1, 0));
    }
}

TEST(DumpBounds, UtfSixteenOfEitherByteOrderIsNamed) {
    for (const std::string bom : {"\xFF\xFE", "\xFE\xFF"}) {
        const DumpRead got = read(bom + std::string("C\0P\0U\0", 6));
        EXPECT_FALSE(got.ok);
        EXPECT_NE(got.error.message.find("UTF-16"), std::string::npos) << got.error.message;
    }
}

}  // namespace
}  // namespace cpuprobe_test
