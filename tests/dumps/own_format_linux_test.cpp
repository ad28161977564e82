// Our own format with what a live Linux run adds: the die in a placed
// header and the processors the kernel switched off, written so that they
// read back as they were, older files still read, and a broken line warned
// about.
#include <gtest/gtest.h>

#include "dumps/reader.h"
#include "dumps/writer.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::Machine;
using cpuprobe::Placement;
using cpuprobe::dumps::DumpFile;
using cpuprobe::dumps::DumpProblem;

// format_machine writes exactly this one line for each processor built from processor({intel(1)}),
// which is what makes the expected text below possible to spell out in full.
const std::string kLeaf0 = "CPUID 00000000.0: 00000001 756e6547 6c65746e 49656e69\n";

// Two processors of one die, one of another die, the kernel's processor 3
// offline, and processor 4 listed but out of reach.
Machine linux_machine() {
    // One recording is shared by the three processors that were read. Their headers are all that
    // tell them apart.
    const cpuprobe::RecordedCpuid cpu = processor({intel(1)});
    // The four placement fields go group, package, core, die. So Placement{0, 0, 1, 0} is written
    // "die 0, core 1", and Placement{0, 0, 0, 1} is written "die 1, core 0". The empty cpuid of
    // processor 4 is what makes the writer add its "# not read" line.
    Machine machine({{cpu, 0, Placement{0, 0, 0, 0}},
                     {cpu, 1, Placement{0, 0, 1, 0}},
                     {cpu, 2, Placement{0, 0, 0, 1}},
                     {{}, 4, Placement{0, 0, 1, 1}}});
    // The offline list goes out as one "# offline:" line ahead of the first header. It need not
    // match any listed processor: 5 appears nowhere else.
    machine.offline = {3, 5};
    return machine;
}

TEST(OwnDumpOnLinux, TheDieAndTheOfflineProcessorsAreWrittenAndReadBack) {
    const std::string text = cpuprobe::dumps::format_machine(linux_machine());
    EXPECT_EQ(text,
              "# offline: 3, 5\n"
              "[cpu 0: group 0, package 0, die 0, core 0]\n" +
                  kLeaf0 + "[cpu 1: group 0, package 0, die 0, core 1]\n" + kLeaf0 +
                  "[cpu 2: group 0, package 0, die 1, core 0]\n" + kLeaf0 +
                  "[cpu 4: group 0, package 0, die 1, core 1]\n"
                  "# not read: the operating system lists it, the process could not run there\n");
    // Reading back must give all four processors, including the unread one, with the offline list
    // and each processor's die and core unchanged.
    Machine back;
    DumpProblem error;
    ASSERT_TRUE(cpuprobe::dumps::read_dump(text, back, error)) << error.message;
    EXPECT_EQ(back.offline, (std::vector<unsigned>{3, 5}));
    ASSERT_EQ(back.processors.size(), 4u);
    const Machine written = linux_machine();
    for (std::size_t i = 0; i < back.processors.size(); ++i) {
        const auto &was = written.processors[i];
        const auto &is = back.processors[i];
        EXPECT_EQ(is.number, was.number);
        ASSERT_TRUE(is.placement.has_value());
        EXPECT_EQ(is.placement->die, was.placement->die) << "cpu " << is.number;
        EXPECT_EQ(is.placement->core, was.placement->core) << "cpu " << is.number;
    }
    // Writing what was read must give the same bytes again, so nothing is lost or reordered in
    // either direction.
    EXPECT_EQ(cpuprobe::dumps::format_machine(back), text) << "read back, it is written the same";
}

// A "# machine:" line starts a new machine. The "# offline:" line after it belongs to that machine
// alone, and a header with no die leaves the die empty rather than zero.
TEST(OwnDumpOnLinux, AHeaderWithoutADieIsReadAsBeforeAndEachMachineKeepsItsOwnOfflineList) {
    const std::string text = "# machine: windows\n[cpu 0: group 1, package 2, core 3]\n" + kLeaf0 +
                             "# machine: linux\n# offline: 7\n[cpu 0: group 0, package 0, die 2, core 0]\n" + kLeaf0;
    DumpFile file;
    DumpProblem error;
    ASSERT_TRUE(cpuprobe::dumps::read_dump_file(text, file, error)) << error.message;
    ASSERT_EQ(file.machines.size(), 2u);
    const auto &windows = file.machines[0].machine;
    EXPECT_TRUE(windows.offline.empty());
    ASSERT_TRUE(windows.processors[0].placement.has_value());
    EXPECT_FALSE(windows.processors[0].placement->die.has_value()) << "Windows gives no die";
    EXPECT_EQ(windows.processors[0].placement->core, 3u);
    EXPECT_EQ(file.machines[1].machine.offline, std::vector<unsigned>{7});
    EXPECT_EQ(file.machines[1].machine.processors[0].placement->die, 2u);
    EXPECT_TRUE(file.machines[0].warnings.empty() && file.machines[1].warnings.empty());
}

// Each broken line comes third, after one good section. A die that is not a number, or a die
// placed after the core, fails the header's fixed order, so the line is taken as neither answer
// nor header.
TEST(OwnDumpOnLinux, ABrokenDieOrOfflineLineIsWarnedAboutAndTheRestRead) {
    const struct {
        const char *line;
        const char *warning;
    } cases[] = {
        {"[cpu 1: group 0, package 0, die x, core 1]", "not a CPUID or section line"},
        {"[cpu 1: group 0, package 0, core 1, die 0]", "not a CPUID or section line"},
        {"# offline: 3,,5", "not a list of offline processors"},
        {"# offline:", "not a list of offline processors"},
        {"# offline: three", "not a list of offline processors"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        DumpFile file;
        DumpProblem error;
        // The read must still succeed with exactly one warning, and the offline list stays empty.
        // A list such as "3,,5" yields nothing, not part of its numbers.
        const std::string text = "[cpu 0: group 0, package 0, die 0, core 0]\n" + kLeaf0 + c.line + "\n";
        ASSERT_TRUE(cpuprobe::dumps::read_dump_file(text, file, error)) << error.message;
        ASSERT_EQ(file.machines.size(), 1u);
        EXPECT_TRUE(file.machines[0].machine.offline.empty());
        ASSERT_EQ(file.machines[0].warnings.size(), 1u);
        EXPECT_NE(file.machines[0].warnings[0].message.find(c.warning), std::string::npos)
            << file.machines[0].warnings[0].message;
    }
}

}  // namespace
}  // namespace cpuprobe_test
