// hwloc-gather-cpuid's dumps: one processor's file read alone, and the
// folder of one machine handed over as (name, text) pairs, its processors in
// the order of their numbers, every problem naming its file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "answers.h"
#include "dumps/folder_reader.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::Registers;
using cpuprobe::dumps::DumpFile;
using cpuprobe::dumps::DumpProblem;
using cpuprobe::dumps::FolderFile;

// One answer as hwloc-gather-cpuid writes it: the mask of inputs that
// matter (1 EAX, 5 EAX and ECX), the inputs, "=>", the outputs, in bare hex.
std::string hw(unsigned mask, uint32_t leaf, uint32_t ecx_in, Registers r) {
    char line[128];
    // Bare hex with no 0x and no padding, and the EBX and EDX inputs written as 0. With mask 1 the
    // ECX input is still written, but the reader must ignore it.
    std::snprintf(line, sizeof(line), "%x %x 0 %x 0 => %x %x %x %x\n", mask, leaf, ecx_in, r.eax, r.ebx, r.ecx, r.edx);
    return line;
}

const std::string kHeader = "# mask e[abcd]x => e[abcd]x\n";
// A made-up AMD processor: "AuthenticAMD", highest leaf 0x10; leaf 1 with APIC ID `apic`.
std::string processor(unsigned apic) {
    // The APIC ID goes into the top byte of leaf 1's EBX; apic 10 gives 0x0a100800. This lets a
    // test tell which file's answers a processor got.
    return kHeader + hw(1, 0, 0, {0x10, 0x68747541, 0x444d4163, 0x69746e65}) +
           hw(1, 1, 0, {0x00a20f12, apic << 24 | 0x00100800, 0x7ef8320b, 0x178bfbff}) +
           hw(5, 7, 0, {0, 0x219c97a9, 0x0040069c, 0}) + hw(5, 0xd, 1, {0xf, 0x340, 0, 0});
}

TEST(HwlocFormat, OneProcessorsFileReadsAsOneProcessor) {
    // Each variant must read as processor 0 with `answers` answers, and with warnings that start
    // with the listed prefixes.
    const struct {
        const char *variant;
        std::string text;
        std::size_t answers;
        std::vector<std::string> warnings;
    } cases[] = {
        {"as written", processor(0), 4, {}},
        {"older versions: no blank before =>", kHeader + "1 0 0 0 0=> 10 68747541 444d4163 69746e65\n", 1, {}},
        {"the subleaf only where the mask says ECX matters",
         processor(0) + hw(1, 2, 7, {0x1, 0, 0, 0}) + hw(5, 4, 2, {0x163, 0, 0, 0}),
         6,
         {}},
        {"a line cut short",
         processor(0) + "5 4 0 1 0 => 1c004122 1c0",
         4,
         {"6: CPUID line cut short: \"5 4 0 1 0 => 1c004122 1c0\""}},
        {"text that is not an answer",
         processor(0) + "5 4 0 1 0 => 1c004122 1c0003f 3f 0 extra\n",
         4,
         {"6: not an hwloc-gather-cpuid line: \"5 4 0 1 0 => 1c004122 1c0003f 3f 0 extra\" (expected"}},
        {"an answer to an input no leaf takes",
         processor(0) + "3 6 1 0 0 => 4 0 0 0\n",
         4,
         {"6: an answer to inputs other than a leaf and subleaf, left out"}},
        {"a mask without the leaf",
         processor(0) + "4 6 0 0 0 => 4 0 0 0\n",
         4,
         {"6: an answer to inputs other than a leaf and subleaf, left out"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.variant);
        const DumpFile file = read_or_fail(c.text);
        ASSERT_EQ(file.machines.size(), 1u);
        // A file read alone, unlike a file in a folder, yields processor 0 in every case.
        EXPECT_EQ(numbers_of(file.machines.front().machine), std::vector<unsigned>{0});
        EXPECT_EQ(answer_count(file.machines.front().machine), c.answers);
        const auto warnings = warnings_of(file.machines.front());
        ASSERT_EQ(warnings.size(), c.warnings.size()) << ::testing::PrintToString(warnings);
        for (std::size_t i = 0; i < warnings.size(); ++i) EXPECT_EQ(warnings[i].rfind(c.warnings[i], 0), 0u);
    }
    // Leaf 2 is given with ECX input 7 but mask 1, so it must be stored under subleaf 0. Leaf
    // 0xD's mask 5 keeps its subleaf 1.
    const DumpFile leaf2 = read_or_fail(processor(0) + hw(1, 2, 7, {0x1, 0, 0, 0}));
    const auto &cpu = leaf2.machines.front().machine.processors[0].cpuid;
    EXPECT_EQ(cpu.query(0xd, 1), (Registers{0xf, 0x340, 0, 0}));
    EXPECT_TRUE(cpu.has(2, 0)) << "ECX does not matter to leaf 2: subleaf 0";
    EXPECT_FALSE(cpu.has(2, 7));
}

// Reads a folder, failing the test with the refusal where it does not read.
DumpFile read_folder(const std::vector<FolderFile> &files) {
    DumpFile file;
    DumpProblem error;
    EXPECT_TRUE(cpuprobe::dumps::read_dump_folder(files, file, error))
        << error.file << ":" << error.line << ": " << error.message;
    return file;
}

// Formats the refusal as "file:line: message". A problem with the whole folder has an empty file
// name, which gives ":0: ...".
std::string folder_refusal(const std::vector<FolderFile> &files) {
    DumpFile file;
    DumpProblem error;
    if (cpuprobe::dumps::read_dump_folder(files, file, error)) return {};
    EXPECT_TRUE(file.machines.empty());
    return error.file + ":" + std::to_string(error.line) + ": " + error.message;
}

TEST(HwlocFolder, IsOneMachineOfItsProcessorsInTheOrderOfTheirNumbers) {
    // Four copies of one processor that differ only in their APIC IDs.
    const std::string pu0 = processor(0), pu1 = processor(1), pu2 = processor(2), pu10 = processor(10);
    // As a folder lists them: by name, so pu10 before pu2; files the tool does not write beside them.
    const DumpFile file = read_folder({{"README", "notes on this machine"},
                                       {"hwloc-cpuid-info", "Architecture: x86\n"},
                                       {"pu0", pu0},
                                       {"pu1", pu1},
                                       {"pu10", pu10},
                                       {"pu2", pu2},
                                       {"x86.xml", "<topology/>"}});
    ASSERT_EQ(file.machines.size(), 1u);
    const auto &machine = file.machines.front().machine;
    // The reader orders processors by the number in each name, not by the listing's order. It
    // passes over files it does not read, and gives no warning for them.
    EXPECT_EQ(numbers_of(machine), (std::vector<unsigned>{0, 1, 2, 10}));
    // Index 3 holds the file named pu10, and its APIC ID byte says 10, so the answers stayed with
    // their file.
    EXPECT_EQ(machine.processors[3].cpuid.query(1, 0).ebx >> 24, 10u) << "pu10's answers are processor 10's";
    EXPECT_TRUE(file.machines.front().warnings.empty());
}

TEST(HwlocFolder, ProblemsNameTheirFile) {
    const std::string pu0 = processor(0), pu1 = processor(1);
    const std::string broken = processor(2) + "5 4 0 1 0 => 1c004122 1c0003f 3f\n";
    const DumpFile file = read_folder({{"pu0", pu0}, {"pu1", ""}, {"pu2", broken}, {"pu3", std::string("\0\0", 2)}});
    ASSERT_EQ(file.machines.size(), 1u);
    // A processor that is left out is named in its warning by the number in its file name.
    EXPECT_EQ(numbers_of(file.machines.front().machine), (std::vector<unsigned>{0, 2}));
    EXPECT_EQ(warnings_of(file.machines.front()),
              (std::vector<std::string>{"pu1:0: empty file: processor 1 is left out",
                                        "pu2:6: CPUID line cut short: \"5 4 0 1 0 => 1c004122 1c0003f 3f\"",
                                        "pu3:0: binary data, not a CPUID dump: processor 3 is left out"}));

    const std::string conflict = processor(1) + hw(5, 7, 0, {1, 0, 0, 0});
    // A file holding only the header: a known format with no answers.
    const std::string header_only = kHeader;
    const struct {
        const char *what;
        std::vector<FolderFile> files;
        std::string refusal;
    } refused[] = {
        {"two answers for one leaf",
         {{"pu0", pu0}, {"pu1", conflict}},
         "pu1:6: CPUID 00000007.0 given twice with different answers (lines 4 and 6)"},
        {"another architecture's dump",
         {{"hwloc-cpuid-info", "Architecture: arm64\n"}, {"pu0", pu0}},
         "hwloc-cpuid-info:1: hwloc's dump of \"arm64\", not x86"},
        {"no processor's file", {{"hwloc-cpuid-info", "Architecture: x86\n"}}, ":0: no CPUID lines: not a CPUID dump"},
        {"files with no answers",
         {{"pu0", header_only}, {"pu1", header_only}},
         "pu0:0: section without CPUID lines (cpu 0)"},
    };
    // The architecture line of hwloc-cpuid-info is checked. A folder with no pu file is refused
    // with no file name, and with header-only files the first one, pu0, is named.
    for (const auto &r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(folder_refusal(r.files), r.refusal);
    }
}

TEST(HwlocFolder, IsBoundedAsAFileIs) {
    const std::string one = processor(0);
    std::vector<std::string> names;
    // n runs from 0 to kMaxDumpSections inclusive, which is one file more than the bound allows.
    // The last file, pu8192, is the one refused.
    for (std::size_t n = 0; n <= cpuprobe::dumps::kMaxDumpSections; ++n) names.push_back("pu" + std::to_string(n));
    std::vector<FolderFile> files;
    for (const std::string &name : names) files.push_back({name, one});
    EXPECT_EQ(folder_refusal(files), "pu8192:0: more than 8192 sections");
    // Dropping that file leaves exactly kMaxDumpSections files, which must read in full.
    files.pop_back();
    EXPECT_EQ(read_folder(files).machines.front().machine.processors.size(), cpuprobe::dumps::kMaxDumpSections);

    // Each half is under kMaxDumpBytes on its own, but the two together exceed it. The bound is on
    // the folder's total size, and the refusal names no file.
    const std::string half(cpuprobe::dumps::kMaxDumpBytes / 2 + 1, '#');
    EXPECT_EQ(folder_refusal({{"pu0", one}, {"pu1", half}, {"pu2", half}}),
              ":0: over 64 MiB in its files: too large for a CPUID dump");
}

TEST(HwlocFolder, TellsItsFilesByName) {
    // Accepted: pu followed by decimal digits, and hwloc-cpuid-info exactly.
    for (const char *name : {"pu0", "pu1", "pu12", "pu4095", "hwloc-cpuid-info"}) {
        EXPECT_TRUE(cpuprobe::dumps::is_dump_folder_file(name)) << name;
    }
    // Rejected: pu without digits, trailing letters, upper case, a sign or a space, text before
    // pu, an extension, unrelated names and the empty name.
    for (const char *name : {"pu", "pu1a", "PU1", "pu-1", "pu 1", "xpu1", "hwloc-cpuid-info.txt", "README", ""}) {
        EXPECT_FALSE(cpuprobe::dumps::is_dump_folder_file(name)) << name;
    }
}

}  // namespace
}  // namespace cpuprobe_test
