// Our own format, as cpureport --raw writes it: the answer line, every answer
// a dump holds in (leaf, subleaf) order, the headers with each processor's
// number and placement where they matter. And nothing we write is refused
// when read back: several machines in one file, the operating system's
// placement of each processor and the processors it listed but that were not
// read, and our own dump of the largest machine Windows runs, with CRLF line
// ends.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dump_round_trip.h"
#include "dump_text.h"
#include "dumps/writer.h"
#include "fixtures.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::Machine;
using cpuprobe::Placement;
using cpuprobe::RecordedCpuid;
using cpuprobe::dumps::DumpFile;

// Largest machine Windows runs: 32 processor groups of 64.
constexpr std::size_t kLargestWindowsMachine = 2048;

std::string crlf(const std::string &text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST(RawDump, LineFormatIsLeafDotSubleafThenFourRegisters) {
    EXPECT_EQ(cpuprobe::dumps::format_leaf_line({4, 2, {0x1c004121, 0x01c0003f, 0x3f, 0}}),
              "CPUID 00000004.2: 1c004121 01c0003f 0000003f 00000000");
    EXPECT_EQ(cpuprobe::dumps::format_leaf_line({0x8000001D, 0x1F, {0xFFFFFFFF, 0, 0, 1}}),
              "CPUID 8000001d.1f: ffffffff 00000000 00000000 00000001");
}

// --raw of a dump: every answer it holds, in (leaf, subleaf) order, which
// for our own recordings is the file's CPUID lines as they stand.
TEST(RawDump, ADumpIsWrittenAsItsOwnLines) {
    const std::string written = cpuprobe::dumps::format_machine(read_machine(k_intel_xeon_kvm));
    std::string recorded;
    std::istringstream lines{std::string(k_intel_xeon_kvm)};
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("CPUID ", 0) == 0) recorded += line + "\n";
    }
    EXPECT_EQ(written, recorded);
}

TEST(RawDump, HeadersCarryNumberAndPlacementWhereTheyMatter) {
    using cpuprobe::Machine;
    using cpuprobe::Placement;
    const RecordedCpuid cpu = processor({intel(1)});
    const std::string line0 = "CPUID 00000000.0: 00000001 756e6547 6c65746e 49656e69\n";
    struct Row {
        const char *what;
        Machine machine;
        std::string text;
    };
    // clang-format off
    const Row rows[] = {
        {"one processor, numbered 0: no header", {{{cpu, 0, std::nullopt}}}, line0},
        {"one processor, numbered 3", {{{cpu, 3, std::nullopt}}}, "[cpu 3]\n" + line0},
        {"placed by the operating system, and one it listed but was not read",
         {{{cpu, 0, Placement{1, 2, 3}}, {{}, 1, Placement{1, 2, 4}}}},
         "[cpu 0: group 1, package 2, core 3]\n" + line0 + "[cpu 1: group 1, package 2, core 4]\n"
         "# not read: the operating system lists it, the process could not run there\n"},
    };
    // clang-format on
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(cpuprobe::dumps::format_machine(row.machine), row.text);
    }
    EXPECT_EQ(cpuprobe::dumps::format_machine_line("dumps/a b\x01\xC3\xA9.txt"), "# machine: dumps/a b?\xC3\xA9.txt");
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

}  // namespace
}  // namespace cpuprobe_test
