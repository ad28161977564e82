// What a reader makes of real files as they are: each variant a small
// fixture showing the fault it guards against, and what reading it gives
// (processors, answers, warnings); then what is refused outright, with its
// line and a short message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dump_text.h"
#include "dumps/reader.h"
#include "fixtures.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::dumps::DumpFile;
using cpuprobe::dumps::DumpProblem;

// The refusal for text in which no supported format is found: comments alone, or prose.
const std::string kNotRecognised =
    "format not recognised; cpureport reads its own --raw output, CPUID register dumps, libcpuid's and cpuid -r's "
    "raw output, hwloc-gather-cpuid files and libvirt's <cpudata>";

struct ReaderCase {
    const char *variant;
    std::string text;
    std::vector<unsigned> processors;   // section numbers, every machine in turn
    std::size_t answers;                // over every processor
    std::vector<std::string> warnings;  // "LINE: " and how the message starts
};

// `count` processors, each after its "CPU N:" header.
std::string sections_of(const std::string &answers, unsigned count) {
    // The headers are numbered from 0, and each "CPU N:" is followed by the same answers, so every
    // section has the same line count.
    std::string text;
    for (unsigned n = 0; n < count; ++n) text += "CPU " + std::to_string(n) + ":\n" + answers;
    return text;
}

// No headers at all: each copy is told from the last only by its leaf 0 starting a new section.
std::string repeated(const std::string &text, unsigned count) {
    std::string all;
    for (unsigned n = 0; n < count; ++n) all += text;
    return all;
}

// clang-format off
const ReaderCase kReaderCases[] = {
    // Lines that start "CPUID" but are a tool's header, not an answer.
    {"CPUID-prefixed header lines",
     "CPUID Manufacturer : GenuineIntel\nCPUID CPU Name     : Intel(R) Pentium(R) III\nCPUID Revision     : 0683h\n" +
         kRegisterLeaf0 + kRegisterLeaf1,
     {0}, 2, {}},
    {"registers separated by blanks", "CPUID 00000000: 00000001 68747541 444D4163 69746E65\n"
                                      "CPUID 00000001: 00010FF0 00000800 00000000 078BFBFF\n", {0}, 2, {}},
    {"a blank before the colon", "CPUID 00000000 :0000000D-756E6547-6C65746E-49656E69\n"
                                 "CPUID 00000001 :000A0671-07080800-FFFA3203-1F8BFBFF\n", {0}, 2, {}},
    {"no blank around the colon", "CPUID 00000000:0000000D-756E6547-6C65746E-49656E69\n", {0}, 1, {}},
    {"a blank and no colon", "CPUID 00000000 0000000D-756E6547-6C65746E-49656E69\n", {0}, 1, {}},
    {"blanks around the colon and between registers", "CPUID 00000000 : 00000001 746E6543 736C7561 48727561\n",
     {0}, 1, {}},
    {"an identical answer given twice is kept once",
     kRegisterLeaf0 + "CPUID 0000000D: 00000000-00000000-00000000-00000000 [SL 3E]\n"
              "CPUID 0000000D: 00000000-00000000-00000000-00000000 [SL 3E]\n",
     {0}, 2, {}},
    {"empty sections at the end",
     "------[ CPUID Registers / Logical CPU #0 ]------\n" + kRegisterLeaf0 +
         "------[ CPUID Registers / Logical CPU #1 Virtual ]------\n\n------[ CPUID Registers / Logical CPU #2 ]------\n",
     {0}, 1, {}},
    {"a stray control byte in a header line", "CPUID CPU Name     : Athlon XP (Palomin\x7F\n" + kRegisterLeaf0, {0}, 1, {}},

    // Lines that cannot be used: the rest is read, each named in a warning.
    {"a truncated last line", kRegisterLeaf0 + kRegisterLeaf1 + "CPUID 00000002: 00FEFF01-000000F0-0000", {0}, 2,
     {"3: CPUID line cut short: \"CPUID 00000002: 00FEFF01-000000F0-0000\""}},
    {"a line cut inside its leaf", kRegisterLeaf0 + "CPUID 0000\n" + kRegisterLeaf1, {0}, 2, {"2: CPUID line cut short"}},
    {"text stuck to a register", kRegisterLeaf0 + "CPUID 00000001: 000A0671-07080800-FFFA3203-1F8BFBFFh\n" + kRegisterLeaf2, {0}, 2,
     {"2: not a CPUID line: \"CPUID 00000001: 000A0671-07080800-FFFA32...\" (expected"}},
    {"a broken subleaf tag", kRegisterLeaf0 + "CPUID 00000004: 1C004121-01C0003F-0000003F-00000000 [SL zz]\n", {0}, 1,
     {"2: not a CPUID line"}},
    {"NUL padding after the dump", kRegisterLeaf0 + kRegisterLeaf1 + "\n" + std::string(512, '\0'), {0}, 2,
     {"4: 512 bytes of padding (NUL or Ctrl-Z) after the dump"}},
    {"a DOS end-of-file byte", kOwnLeaf0 + "\x1A", {0}, 1, {"2: 1 byte of padding (NUL or Ctrl-Z) after the dump"}},
    {"a section without leaf 0 among good ones",
     "CPUID Registers (CPU #1):\n" + kRegisterLeaf0 + "CPUID Registers (CPU #2):\n" + kRegisterLeaf1 + kRegisterLeaf2, {1}, 1,
     {"3: section without leaf 0 (cpu 2): its 2 answers are left out"}},
    {"an absurd maximum leaf, in every section: one warning",
     "CPUID 00000000: 12345678-756E6547-6C65746E-49656E69\n" + kRegisterLeaf1 +
         "\nCPUID 00000000: 12345678-756E6547-6C65746E-49656E69\n" + kRegisterLeaf1,
     {0, 1}, 4,
     {"1: leaf 00000000 reports the highest leaf 12345678, beyond any processor's: leaves past 000000ff are not "
      "decoded (and 1 more like it)"}},

    // Our own format holds nothing else: anything else is warned about.
    {"ours: text after the registers", kOwnLeaf0 + "CPUID 00000001.0: 000a0671 07080800 fffa3203 1f8bfbff  # note\n",
     {0}, 2, {"2: text after the registers: \"# note\""}},
    {"ours: a line of something else", kOwnLeaf0 + "Processor: Xeon\n" + kOwnLeaf1, {0}, 2,
     {"2: not a CPUID or section line: \"Processor: Xeon\" (expected"}},
    {"ours: cut just after a section header", "[cpu 0]\n" + kOwnLeaf0 + "[cpu 1]\n", {0}, 1,
     {"3: section without CPUID lines (cpu 1)"}},
    {"ours: a processor the operating system listed but that was not read",
     "[cpu 0: group 0, package 0, core 0]\n" + kOwnLeaf0 + "[cpu 1: group 0, package 0, core 0]\n# not read\n",
     {0, 1}, 1, {}},
    {"ours: several machines", "# machine: a.txt\n" + kOwnLeaf0 + "# machine: b.txt\n[cpu 0]\n" + kOwnLeaf0 + "[cpu 1]\n" +
     kOwnLeaf0, {0, 0, 1}, 3, {}},
    {"ours: a machine with nothing in it", "# machine: a.txt\n# machine: b.txt\n" + kOwnLeaf0, {0}, 1,
     {"machine \"a.txt\" holds no processor that was read"}},

    // libcpuid writes nothing but its entries.
    {"libcpuid: an unknown entry", kLibcpuidLeaf0 + "intel_fn7[0]=00000000 00000000 00000000 00000000\n", {0}, 1,
     {"2: unknown libcpuid entry: \"intel_fn7[0]=00000000 00000000 00000000 ...\""}},
    {"libcpuid: an index beyond its table", kLibcpuidLeaf0 + "intel_fn4[64]=00000000 00000000 00000000 00000000\n", {0}, 1,
     {"2: index out of range: \"intel_fn4[64]=00000000 00000000 00000000...\" (intel_fn4 has 64 entries)"}},
    {"libcpuid: a line of something else", kLibcpuidLeaf0 + "Logical CPU 1\n", {0}, 1,
     {"2: not a libcpuid entry: \"Logical CPU 1\" (expected \"basic_cpuid[N]=EAX EBX ECX EDX\")"}},
};
// clang-format on

std::string where(unsigned line, const std::string &message) {
    return line ? std::to_string(line) + ": " + message : message;
}

// Each variant must read without a refusal. Processors, answers and warnings are then totalled
// across every machine in the file.
TEST(DumpProblems, EachVariantGivesItsProcessorsAnswersAndWarnings) {
    for (const ReaderCase &c : kReaderCases) {
        SCOPED_TRACE(c.variant);
        DumpFile file;
        DumpProblem error;
        ASSERT_TRUE(cpuprobe::dumps::read_dump_file(c.text, file, error))
            << "line " << error.line << ": " << error.message;
        std::vector<unsigned> numbers;
        std::size_t answers = 0;
        std::vector<std::string> warnings;
        for (const auto &machine : file.machines) {
            for (const auto &p : machine.machine.processors) {
                numbers.push_back(p.number);
                answers += p.cpuid.answers().size();
            }
            for (const auto &w : machine.warnings) warnings.push_back(where(w.line, w.message));
        }
        EXPECT_EQ(numbers, c.processors);
        EXPECT_EQ(answers, c.answers);
        ASSERT_EQ(warnings.size(), c.warnings.size()) << testing::PrintToString(warnings);
        for (std::size_t i = 0; i < warnings.size(); ++i) {
            // Only the expected prefix is compared, so a case can stop before the quoted line or
            // the "(expected ...)" hint.
            EXPECT_EQ(warnings[i].substr(0, c.warnings[i].size()), c.warnings[i]);
        }
    }
}

// A text read_dump_file must reject, with the line and the exact message it reports.
struct Refusal {
    const char *what;
    std::string text;
    unsigned line;
    std::string message;
};

// clang-format off
const Refusal kRefusals[] = {
    {"empty", "", 0, "empty file"},
    {"only blanks", " \r\n\t\n\n", 0, "empty file"},
    {"only a BOM", "\xEF\xBB\xBF", 0, "empty file"},
    {"only comments", "# only comments\n\n", 0, kNotRecognised},
    {"prose", "Dear reader,\nthis is a letter.\n", 0, kNotRecognised},
    {"mostly not text", kRegisterLeaf0 + std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x0e\x0f", 10), 0,
     "binary data, not a CPUID dump"},
    {"nothing but padding", std::string(64, '\0'), 0, "binary data, not a CPUID dump"},
    {"UTF-16", std::string("\xFF\xFE\x43\0P\0U\0", 8), 0, "UTF-16 text: save the dump as ASCII or UTF-8"},
    {"two answers for one leaf, in our format", kOwnLeaf0 + kOwnLeaf1 + "\nCPUID 00000001.0: 000a0671 01080800 fffa3203 1f8bfbff\n",
     4, "CPUID 00000001.0 given twice with different answers (lines 2 and 4)"},
    {"two answers for one subleaf, tagged", kRegisterLeaf0 + "CPUID 00000004: 1C004121-01C0003F-0000003F-00000000 [SL 01]\n"
                                                     "CPUID 00000004: 1C004122-01C0003F-0000003F-00000000 [SL 01]\n",
     3, "CPUID 00000004.1 given twice with different answers (lines 2 and 3)"},
    {"two answers for a leaf without subleaves, untagged",
     kRegisterLeaf0 + kRegisterLeaf1 + "CPUID 00000001: 000A0671-01080800-FFFA3203-1F8BFBFF\n", 3,
     "CPUID 00000001.0 given twice with different answers (lines 2 and 3)"},
    {"two answers for one libcpuid entry",
     kLibcpuidLeaf0 + "basic_cpuid[1]=000a0671 07080800 fffa3203 1f8bfbff\nbasic_cpuid[1]=000a0671 01080800 fffa3203 1f8bfbff\n",
     3, "CPUID 00000001.0 given twice with different answers (lines 2 and 3)"},
    {"the only section lacks leaf 0", "[cpu 3]\n" + kOwnLeaf1, 1, "section without leaf 0 (cpu 3)"},
    // A section's untagged answers are checked when it ends, whatever ends it.
    {"two answers for one leaf, the section ended by a header",
     kRegisterLeaf0 + kRegisterLeaf1 + "CPUID 00000001: 000A0671-01080800-FFFA3203-1F8BFBFF\nCPU 1:\n" + kRegisterLeaf0, 3,
     "CPUID 00000001.0 given twice with different answers (lines 2 and 3)"},
    {"two answers for one leaf, the section ended by the next leaf 0",
     kRegisterLeaf0 + kRegisterLeaf1 + "CPUID 00000001: 000A0671-01080800-FFFA3203-1F8BFBFF\n" + kRegisterLeaf0, 3,
     "CPUID 00000001.0 given twice with different answers (lines 2 and 3)"},
    {"more sections than the bound, in a register dump", sections_of(kRegisterLeaf0, 8193), 16385, "more than 8192 sections"},
    {"more sections than the bound, run together", repeated(kRegisterLeaf0 + kRegisterLeaf1, 8193), 16385, "more than 8192 sections"},
    {"more sections than the bound, in our format run together", repeated(kOwnLeaf0 + kOwnLeaf1, 8193), 16385,
     "more than 8192 sections"},
};
// clang-format on

TEST(DumpProblems, WhatCannotBeUsedAtAllIsRefusedSayingWhereAndWhy) {
    for (const Refusal &r : kRefusals) {
        SCOPED_TRACE(r.what);
        DumpFile file;
        DumpProblem error;
        ASSERT_FALSE(cpuprobe::dumps::read_dump_file(r.text, file, error));
        EXPECT_EQ(error.line, r.line);
        EXPECT_EQ(error.message, r.message);
        // A refusal must leave the DumpFile with no machines, even when sections before the
        // failing line were good.
        EXPECT_TRUE(file.machines.empty()) << "nothing of a refused file is kept";
    }
}

// The command line prints each after the file's name on one line.
TEST(DumpProblems, MessagesAreOneShortPrintableLine) {
    // Refusals add their error message. Readable cases add their warnings only, as their error
    // stays unset.
    std::vector<std::string> messages;
    for (const Refusal &r : kRefusals) {
        DumpFile file;
        DumpProblem error;
        // The result is ignored here: for this test, refused and accepted texts alike are just a
        // source of messages.
        cpuprobe::dumps::read_dump_file(r.text, file, error);
        messages.push_back(error.message);
    }
    for (const ReaderCase &c : kReaderCases) {
        DumpFile file;
        DumpProblem error;
        cpuprobe::dumps::read_dump_file(c.text, file, error);
        for (const auto &machine : file.machines) {
            for (const auto &w : machine.warnings) messages.push_back(w.message);
        }
    }
    for (const std::string &m : messages) {
        SCOPED_TRACE(m);
        ASSERT_FALSE(m.empty());
        // Each message must be non-empty, at most 180 characters, with no closing period and only
        // printable ASCII. A quoted dump line therefore has to come out shortened and free of
        // control or high bytes.
        EXPECT_LE(m.size(), 180u);
        EXPECT_NE(m.back(), '.');
        for (const char c : m) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int(static_cast<unsigned char>(c));
    }
}

// FF FE and FE FF open the same bytes, so the UTF-16 refusal has to follow from either mark, not
// from the bytes after it. Only the "UTF-16" part of the message is checked.
TEST(DumpProblems, UtfSixteenOfEitherByteOrderIsNamed) {
    for (const std::string bom : {"\xFF\xFE", "\xFE\xFF"}) {
        const DumpRead got = read(bom + std::string("C\0P\0U\0", 6));
        EXPECT_FALSE(got.ok);
        EXPECT_NE(got.error.message.find("UTF-16"), std::string::npos) << got.error.message;
    }
}

}  // namespace
}  // namespace cpuprobe_test
