// Nothing we write is refused when read back: several machines in one file,
// the operating system's placement of each processor and the processors it
// listed but that were not read, and our own dump of the largest machine
// Windows runs, with CRLF line ends. And the bounds a file is held to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "dump_round_trip.h"
#include "dumps/reader.h"
#include "fixtures.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::Machine;
using cpuprobe::Placement;
using cpuprobe::dumps::DumpFile;
using cpuprobe::dumps::DumpProblem;

// Largest machine Windows runs: 32 processor groups of 64.
constexpr std::size_t kLargestWindowsMachine = 2048;

const std::string kOwn0 = "CPUID 00000000.0: 0000000d 756e6547 6c65746e 49656e69\n";

DumpFile read_file(const std::string &text) {
    DumpFile file;
    DumpProblem error;
    EXPECT_TRUE(cpuprobe::dumps::read_dump_file(text, file, error)) << "line " << error.line << ": " << error.message;
    return file;
}

std::string crlf(const std::string &text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// --input a.txt b.txt --raw > m.txt; --input m.txt gives a's and b's machines.
TEST(DumpRoundTrip, SeveralMachinesInOneFileReadBackAsTheSameMachines) {
    DumpFile file;
    file.machines.push_back({"dumps/epyc.txt", read_machine(k_amd_epyc_7742), {}});
    file.machines.push_back(
        {"corpus/alder lake.txt", corpus_dump("intel/x86-64/golden-cove/12th-gen-intel-core-i9-12900k"), {}});
    file.machines.push_back({"libcpuid.txt", read_machine(k_reader_epyc_libcpuid), {}});
    const DumpFile again = read_file(write_own_dump(file));
    EXPECT_EQ(dump_difference(file, again), "");
    for (const auto &machine : again.machines) EXPECT_TRUE(machine.warnings.empty()) << machine.name;
}

// A live --raw --all-processors dump: each processor with the operating
// system's placement, one it listed but the process could not reach.
TEST(DumpRoundTrip, PlacementsAndUnreadProcessorsReadBack) {
    Machine live = read_machine(k_amd_family_1ah_vm_all);
    ASSERT_GE(live.processors.size(), 4u);
    for (std::size_t i = 0; i < live.processors.size(); ++i) {
        live.processors[i].placement = Placement{unsigned(i / 64), 0, unsigned(i / 2)};
    }
    live.processors[1].cpuid = {};  // outside the process's affinity
    const DumpFile again = read_file(write_own_dump(live));
    ASSERT_EQ(again.machines.size(), 1u);
    EXPECT_EQ(dump_difference(live, again.machines.front().machine), "");
    EXPECT_TRUE(again.machines.front().warnings.empty());
}

// Every processor of the largest machine Windows runs, each with as many
// answers as the richest processor recorded, CRLF: within the size cap, and
// read back whole.
TEST(DumpRoundTrip, OurDumpOfTheLargestWindowsMachineReadsBack) {
    const cpuprobe::LogicalProcessor *richest = nullptr;
    std::vector<Machine> machines;
    for (std::size_t i = 0; i < kCorpusMachineCount; ++i) machines.push_back(corpus_dump(kCorpusMachines[i]));
    machines.push_back(read_machine(k_intel_xeon_kvm));
    for (const Machine &m : machines) {
        for (const auto &p : m.processors) {
            if (!richest || p.cpuid.answers().size() > richest->cpuid.answers().size()) richest = &p;
        }
    }
    ASSERT_NE(richest, nullptr);
    // The cap allows 512 answers a processor: over twice the richest's.
    EXPECT_LE(richest->cpuid.answers().size() * 2, 512u);

    Machine largest;
    for (std::size_t i = 0; i < kLargestWindowsMachine; ++i) {
        largest.processors.push_back(
            {richest->cpuid, unsigned(i), Placement{unsigned(i / 64), unsigned(i / 1024), unsigned(i / 2)}});
    }
    const std::string text = crlf(write_own_dump(largest));
    EXPECT_LE(text.size(), cpuprobe::dumps::kMaxDumpBytes);
    const DumpFile again = read_file(text);
    ASSERT_EQ(again.machines.size(), 1u);
    EXPECT_EQ(dump_difference(largest, again.machines.front().machine), "");
}

TEST(DumpRoundTrip, FileSizeIsBounded) {
    const std::string over(cpuprobe::dumps::kMaxDumpBytes + 1, '#');
    DumpFile file;
    DumpProblem error;
    EXPECT_FALSE(cpuprobe::dumps::read_dump_file(over, file, error));
    EXPECT_EQ(error.line, 0u);
    EXPECT_EQ(error.message, "over 64 MiB: too large for a CPUID dump");
}

TEST(DumpRoundTrip, SectionsAreBounded) {
    std::string text;
    for (std::size_t cpu = 0; cpu < cpuprobe::dumps::kMaxDumpSections; ++cpu) {
        text += "[cpu " + std::to_string(cpu) + "]\n" + kOwn0;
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
        "# machine: one\n" + text + "# machine: two\n" + text + "[cpu 8192]\n" + kOwn0, file, error));
    EXPECT_EQ(error.line, 4 * cpuprobe::dumps::kMaxDumpSections + 3);
    EXPECT_EQ(error.message, "more than 8192 sections");
}

TEST(DumpRoundTrip, AnswersOfOneSectionAreBounded) {
    std::string text = kOwn0;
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

}  // namespace
}  // namespace cpuprobe_test
