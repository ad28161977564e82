// Reading saved dumps: the three formats give the answers of the same
// processor, each format's section headers and the register-dump subleaf
// rules, normal text variations, and every kind of bad input refused with
// its line and a short message.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dump/reader.h"
#include "dump_round_trip.h"
#include "fixtures.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::decode::DumpError;
using cpuprobe::decode::MachineDump;
using cpuprobe::decode::read_dump;
using cpuprobe::decode::RecordedCpuid;

struct Read {
    bool ok = false;
    MachineDump dump;
    DumpError error;
};

Read read(std::string_view text) {
    Read r;
    r.ok = read_dump(text, r.dump, r.error);
    return r;
}

std::string replace_all(std::string text, const std::string &from, const std::string &to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Leaf 0 of an Intel processor in each format.
const std::string kOwnLeaf0 = "CPUID 00000000.0: 0000000d 756e6547 6c65746e 49656e69\n";
const std::string kRegisterLeaf0 = "CPUID 00000000: 0000000D-756E6547-6C65746E-49656E69\n";
const std::string kLibcpuidLeaf0 = "basic_cpuid[0]=0000000d 756e6547 6c65746e 49656e69\n";

// ---------------------------------------------------------------------------
// The fixtures render our own dumps of two processors in the foreign formats:
// reader_xeon_register_dump.txt is intel_xeon_kvm.txt as CPU-info tools write
// it today ([SL] tags, banners, header pairs); reader_xeon_untagged_register_
// dump.txt as older tools did (no colon, no tags, leaf 0xD without subleaf 1);
// reader_epyc_libcpuid.txt is amd_epyc_7742.txt as libcpuid writes it (fixed
// entry counts). Each has a second logical processor with another APIC ID.

bool carried_by_every_format(uint32_t, uint32_t) { return true; }

// Without tags only the leaves that list subleaves in order keep them.
bool carried_untagged(uint32_t leaf, uint32_t subleaf) { return subleaf == 0 || leaf == 0x4 || leaf == 0xB; }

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
        const Read got = read(rendering.text);
        ASSERT_TRUE(got.ok) << "line " << got.error.line << ": " << got.error.message;
        const RecordedCpuid own = first_processor(rendering.own);
        ASSERT_EQ(got.dump.processors.size(), rendering.numbers.size());
        for (std::size_t i = 0; i < got.dump.processors.size(); ++i) {
            const auto &section = got.dump.processors[i];
            EXPECT_EQ(section.number, rendering.numbers[i]);
            EXPECT_EQ(section.cpuid.query(1, 0).ebx >> 24, rendering.apic_ids[i]);
        }
        const RecordedCpuid &first = got.dump.processors.front().cpuid;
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
        const Read first = read(rendering.text);
        ASSERT_TRUE(first.ok);
        const Read again = read(write_own_dump(first.dump));
        ASSERT_TRUE(again.ok) << "line " << again.error.line << ": " << again.error.message;
        EXPECT_EQ(dump_difference(first.dump, again.dump), "");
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
        {"CPU#0{N} AffMask: 0x0000000000000001", kRegisterLeaf0},
        {"_________________ Logical CPU #{N} _________________", kLibcpuidLeaf0},
        {"___ Logical CPU #{N} ___", kLibcpuidLeaf0},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        const std::string text =
            replace_all(c.header, "{N}", "5") + "\n" + c.leaf0 + replace_all(c.header, "{N}", "12") + "\n" + c.leaf0;
        const Read got = read(text);
        ASSERT_TRUE(got.ok) << "line " << got.error.line << ": " << got.error.message;
        ASSERT_EQ(got.dump.processors.size(), 2u);
        EXPECT_EQ(got.dump.processors[0].number, 5u);
        EXPECT_EQ(got.dump.processors[1].number, 12u);
        EXPECT_TRUE(got.dump.processors[1].cpuid.has(0, 0));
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
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Read got = read(c.text);
        ASSERT_TRUE(got.ok) << "line " << got.error.line << ": " << got.error.message;
        std::vector<unsigned> numbers;
        for (const auto &p : got.dump.processors) numbers.push_back(p.number);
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
        {"untagged repeats of leaf 0xD are unknown subleaves",
         "CPUID 0000000D: 00000007-00000340-00000340-00000000\n"
         "CPUID 0000000D: 00000100-00000240-00000000-00000000\n"
         "CPUID 0000000D: 00000040-00000440-00000000-00000000\n",
         {{0xD, 0, true, 7}, {0xD, 1, false, 0}, {0xD, 2, false, 0}}},
        {"untagged repeats of other leaves are unknown too",
         "CPUID 00000007: 00000001-00000000-00000000-00000000\n"
         "CPUID 00000007: 00000002-00000000-00000000-00000000\n",
         {{7, 0, true, 1}, {7, 1, false, 0}}},
        {"an untagged repeat after tagged lines counts them",
         "CPUID 00000004: 00000001-00000000-00000000-00000000 [SL 00]\n"
         "CPUID 00000004: 00000002-00000000-00000000-00000000 [SL 01]\n"
         "CPUID 00000004: 00000003-00000000-00000000-00000000\n",
         {{4, 2, true, 3}}},
        {"older tools: no colon, blanks and a tab",
         "CPUID 00000004  \t00000001-00000000-00000000-00000000\n"
         "CPUID 00000004 00000002-00000000-00000000-00000000\n",
         {{4, 0, true, 1}, {4, 1, true, 2}}},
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
        const Read got = read(kRegisterLeaf0 + c.lines);
        ASSERT_TRUE(got.ok) << "line " << got.error.line << ": " << got.error.message;
        const RecordedCpuid &cpu = got.dump.processors.back().cpuid;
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
        const Read got = read(text);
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
        const Read plain = read(dump);
        ASSERT_TRUE(plain.ok);
        for (const Variation &v : variations) {
            SCOPED_TRACE(std::string(v.name) + " of " + std::string(dump.substr(0, 40)));
            const Read varied = read(v.apply(std::string(dump)));
            ASSERT_TRUE(varied.ok) << "line " << varied.error.line << ": " << varied.error.message;
            EXPECT_EQ(dump_difference(plain.dump, varied.dump), "");
        }
    }
}

// ---------------------------------------------------------------------------

struct BadInput {
    const char *name;
    std::string text;
    unsigned line;
    std::string message;
};

std::vector<BadInput> bad_inputs() {
    const std::string own1 = "CPUID 00000001.0: 000a0671 07080800 fffa3203 1f8bfbff\n";
    const std::string reg1 = "CPUID 00000001: 000A0671-07080800-FFFA3203-1F8BFBFF\n";
    const std::string lib1 = "basic_cpuid[1]=000a0671 07080800 fffa3203 1f8bfbff\n";
    const std::string own_expected = " (expected \"CPUID LEAF.SUB: EAX EBX ECX EDX\" or \"[cpu N]\")";
    const std::string reg_expected = " (expected \"CPUID LEAF: EAX-EBX-ECX-EDX [SL SUB]\")";
    const std::string lib_expected = " (expected \"basic_cpuid[N]=EAX EBX ECX EDX\")";
    return {
        // The whole file.
        {"empty", "", 0, "empty file"},
        {"only blanks", " \r\n\t\n\n", 0, "empty file"},
        {"only a BOM", "\xEF\xBB\xBF", 0, "empty file"},
        {"only comments", "# only comments\n\n", 0, "no CPUID lines: not a CPUID dump"},
        {"prose", "Dear reader,\nthis is a letter.\n", 0, "no CPUID lines: not a CPUID dump"},
        {"a NUL byte", kOwnLeaf0 + std::string("\0", 1), 0, "binary data, not a CPUID dump"},
        {"a control character", kOwnLeaf0 + "\x1b[31m\n", 0, "binary data, not a CPUID dump"},
        {"UTF-16", std::string("\xFF\xFE\x43\0P\0U\0", 8), 0, "UTF-16 text: save the dump as ASCII or UTF-8"},

        // Our own format: nothing but its two kinds of lines.
        {"own: three registers", "# comment\nCPUID 00000000.0: 1 2 3\n", 2,
         "not a CPUID or section line: \"CPUID 00000000.0: 1 2 3\"" + own_expected},
        {"own: a register of seven digits", kOwnLeaf0 + "CPUID 00000001.0: 000a067 07080800 fffa3203 1f8bfbff\n", 2,
         "not a CPUID or section line: \"CPUID 00000001.0: 000a067 07080800 fffa3...\"" + own_expected},
        {"own: text after the registers", kOwnLeaf0 + "CPUID 00000001.0: 000a0671 07080800 fffa3203 1f8bfbff x\n", 2,
         "not a CPUID or section line: \"CPUID 00000001.0: 000a0671 07080800 fffa...\"" + own_expected},
        {"own: a section named in words", kOwnLeaf0 + "[cpu one]\n", 2,
         "not a CPUID or section line: \"[cpu one]\"" + own_expected},
        {"own: a register-dump line among ours", kOwnLeaf0 + reg1, 2,
         "not a CPUID or section line: \"CPUID 00000001: 000A0671-07080800-FFFA32...\"" + own_expected},
        {"own: section without leaf 0", kOwnLeaf0 + "[cpu 1]\n" + own1, 2, "section without leaf 0 (cpu 1)"},
        {"own: first section without leaf 0", own1 + "[cpu 1]\n" + kOwnLeaf0, 1, "section without leaf 0 (cpu 0)"},
        {"own: an empty last section", kOwnLeaf0 + "[cpu 1]\n", 2, "section without leaf 0 (cpu 1)"},
        {"own: absurd basic maximum", "CPUID 00000000.0: 00000100 756e6547 6c65746e 49656e69\n", 1,
         "absurd maximum leaf 0x00000100 reported by leaf 0x00000000"},
        {"own: absurd extended maximum", kOwnLeaf0 + "CPUID 80000000.0: 8000ffff 00000000 00000000 00000000\n", 2,
         "absurd maximum leaf 0x8000ffff reported by leaf 0x80000000"},
        {"own: absurd hypervisor maximum", kOwnLeaf0 + "CPUID 40000000.0: 40000100 00000000 00000000 00000000\n", 2,
         "absurd maximum leaf 0x40000100 reported by leaf 0x40000000"},
        {"own: an answer given twice", kOwnLeaf0 + own1 + own1, 3, "CPUID 00000001.0 given twice in one section"},

        // The register-dump text: CPUID lines must parse, other text is commentary.
        {"register dump: blanks between registers",
         kRegisterLeaf0 + "CPUID 00000001: 000A0671 07080800 FFFA3203 1F8BFBFF\n", 2,
         "not a CPUID line: \"CPUID 00000001: 000A0671 07080800 FFFA32...\"" + reg_expected},
        {"register dump: a bad subleaf tag",
         kRegisterLeaf0 + "CPUID 00000004: 1C004121-01C0003F-0000003F-00000000 [SL zz]\n", 2,
         "not a CPUID line: \"CPUID 00000004: 1C004121-01C0003F-000000...\"" + reg_expected},
        {"register dump: text stuck to the registers",
         kRegisterLeaf0 + "CPUID 00000001: 000A0671-07080800-FFFA3203-1F8BFBFFh\n", 2,
         "not a CPUID line: \"CPUID 00000001: 000A0671-07080800-FFFA32...\"" + reg_expected},
        {"register dump: a missing register",
         "junk\n" + kRegisterLeaf0 + "CPUID 00000001: 000A0671-07080800-FFFA3203\n", 3,
         "not a CPUID line: \"CPUID 00000001: 000A0671-07080800-FFFA32...\"" + reg_expected},
        {"register dump: leaf 0 again without a header", kRegisterLeaf0 + reg1 + kRegisterLeaf0, 3,
         "leaf 0 again in one section: a section header is missing"},
        {"register dump: section without leaf 0",
         "CPUID Registers (CPU #1):\n" + kRegisterLeaf0 + "CPUID Registers (CPU #2):\n" + reg1, 3,
         "section without leaf 0 (cpu 2)"},
        {"register dump: a tagged answer twice",
         kRegisterLeaf0 + "CPUID 00000004: 1C004121-01C0003F-0000003F-00000000 [SL 01]\n"
                          "CPUID 00000004: 1C004121-01C0003F-0000003F-00000000 [SL 01]\n",
         3, "CPUID 00000004.1 given twice in one section"},
        {"register dump: absurd maximum",
         "------[ Logical CPU #0 ]------\nCPUID 00000000: 12345678-756E6547-6C65746E-49656E69\n", 2,
         "absurd maximum leaf 0x12345678 reported by leaf 0x00000000"},

        // libcpuid's raw format: entries, the version line and headers only.
        {"libcpuid: three registers", kLibcpuidLeaf0 + "basic_cpuid[1]=000a0671 07080800 fffa3203\n", 2,
         "not a libcpuid entry: \"basic_cpuid[1]=000a0671 07080800 fffa320...\"" + lib_expected},
        {"libcpuid: a line of something else", kLibcpuidLeaf0 + "Logical CPU 1\n", 2,
         "not a libcpuid entry: \"Logical CPU 1\"" + lib_expected},
        {"libcpuid: an unknown entry", kLibcpuidLeaf0 + "intel_fn7[0]=00000000 00000000 00000000 00000000\n", 2,
         "unknown libcpuid entry: \"intel_fn7[0]=00000000 00000000 00000000 ...\""},
        {"libcpuid: an index out of range", kLibcpuidLeaf0 + "ext_cpuid[256]=00000000 00000000 00000000 00000000\n", 2,
         "index out of range: \"ext_cpuid[256]=00000000 00000000 0000000...\" (ext_cpuid has 256 entries)"},
        {"libcpuid: a subleaf index out of range",
         kLibcpuidLeaf0 + "intel_fn4[64]=00000000 00000000 00000000 00000000\n", 2,
         "index out of range: \"intel_fn4[64]=00000000 00000000 00000000...\" (intel_fn4 has 64 entries)"},
        {"libcpuid: an entry given twice", kLibcpuidLeaf0 + lib1 + lib1, 3,
         "basic_cpuid[1] given twice in one section"},
        {"libcpuid: section without leaf 0",
         kLibcpuidLeaf0 + "\n_________________ Logical CPU #1 _________________\n" + lib1, 3,
         "section without leaf 0 (cpu 1)"},
        {"libcpuid: absurd maximum", "basic_cpuid[0]=00001000 756e6547 6c65746e 49656e69\n", 1,
         "absurd maximum leaf 0x00001000 reported by leaf 0x00000000"},

        // What a message quotes of a line is short and printable.
        {"a long line of other characters", kOwnLeaf0 + "\xC3\xA9t\xC3\xA9 " + std::string(5000, 'x') + "\n", 2,
         "not a CPUID or section line: \"??t?? " + std::string(34, 'x') + "...\"" + own_expected},
    };
}

TEST(ReadDump, RejectsBadInputSayingWhereAndWhy) {
    for (const BadInput &bad : bad_inputs()) {
        SCOPED_TRACE(bad.name);
        const Read got = read(bad.text);
        ASSERT_FALSE(got.ok);
        EXPECT_EQ(got.error.line, bad.line);
        EXPECT_EQ(got.error.message, bad.message);
        EXPECT_TRUE(got.dump.processors.empty()) << "nothing of a refused file is kept";
    }
}

// The CLI prints the message after the file's name on one line.
TEST(ReadDump, MessagesAreOneShortPrintableLine) {
    for (const BadInput &bad : bad_inputs()) {
        SCOPED_TRACE(bad.name);
        const Read got = read(bad.text);
        const std::string &m = got.error.message;
        ASSERT_FALSE(m.empty());
        EXPECT_LE(m.size(), 160u);
        EXPECT_NE(m.back(), '.');
        for (const char c : m) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int(static_cast<unsigned char>(c));
    }
}

// ---------------------------------------------------------------------------

TEST(ReadDump, FileSizeIsBounded) {
    std::string text = kOwnLeaf0 + "#";
    text += std::string(cpuprobe::decode::kMaxDumpBytes - text.size() - 1, '-') + "\n";
    ASSERT_EQ(text.size(), cpuprobe::decode::kMaxDumpBytes);
    EXPECT_TRUE(read(text).ok);

    const Read over = read(text + "\n");
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error.line, 0u);
    EXPECT_EQ(over.error.message, "over 4 MiB: too large for a CPUID dump");
}

TEST(ReadDump, SectionsAreBounded) {
    std::string text;
    for (std::size_t cpu = 0; cpu < cpuprobe::decode::kMaxDumpSections; ++cpu) {
        text += "[cpu " + std::to_string(cpu) + "]\n" + kOwnLeaf0;
    }
    const Read full = read(text);
    ASSERT_TRUE(full.ok) << full.error.message;
    EXPECT_EQ(full.dump.processors.size(), cpuprobe::decode::kMaxDumpSections);

    const Read over = read(text + "[cpu 99999]\n" + kOwnLeaf0);
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error.line, 2 * cpuprobe::decode::kMaxDumpSections + 1);
    EXPECT_EQ(over.error.message, "more than 8192 sections");
}

TEST(ReadDump, AnswersOfOneSectionAreBounded) {
    std::string text = kOwnLeaf0;
    char line[80];
    for (uint32_t sub = 1; sub < cpuprobe::decode::kMaxSectionAnswers; ++sub) {
        std::snprintf(line, sizeof(line), "CPUID 00000004.%x: 00000000 00000000 00000000 00000000\n", sub);
        text += line;
    }
    const Read full = read(text);
    ASSERT_TRUE(full.ok) << full.error.message;
    EXPECT_EQ(full.dump.processors.front().cpuid.answers().size(), cpuprobe::decode::kMaxSectionAnswers);

    const Read over = read(text + "CPUID 00000005.0: 00000000 00000000 00000000 00000000\n");
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error.line, cpuprobe::decode::kMaxSectionAnswers + 1);
    EXPECT_EQ(over.error.message, "more than 4096 answers in one section");
}

// ---------------------------------------------------------------------------

// The corpus of real processors: every dump reads, with as many sections as
// the peer's reading counts, and reads back from our own format.
TEST(ReadDump, EveryCorpusDumpReads) {
    for (std::size_t i = 0; i < kCorpusMachineCount; ++i) {
        const CorpusMachine &machine = kCorpusMachines[i];
        SCOPED_TRACE(machine.path);
        const Read got = read(text_of(machine));
        ASSERT_TRUE(got.ok) << "line " << got.error.line << ": " << got.error.message;
        if (machine.logical_cpus_in_dump >= 0) {
            EXPECT_EQ(got.dump.processors.size(), std::size_t(machine.logical_cpus_in_dump));
        }
        const Read again = read(write_own_dump(got.dump));
        ASSERT_TRUE(again.ok) << "line " << again.error.line << ": " << again.error.message;
        EXPECT_EQ(dump_difference(got.dump, again.dump), "");
    }
    EXPECT_GT(kCorpusMachineCount, 0u);
}

}  // namespace
}  // namespace cpuprobe_test
