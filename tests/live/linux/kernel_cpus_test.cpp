// Which processors the kernel has and where it places each, read from sysfs
// trees written for the test: the offline ones named and unplaced, the die
// where the kernel gives one, an ID it does not know left out.
#include <gtest/gtest.h>

#include "live/linux/kernel_cpus.h"
#include "sysfs_tree.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::Placement;
using cpuprobe::live::read_kernel_cpus;
using Files = std::map<std::string, std::string>;

// Processor `cpu`'s topology files, as the kernel writes them (a line each).
void topology(Files &files, unsigned cpu, const std::string &package, const std::string &core,
              const char *die = nullptr) {
    const std::string folder = "cpu" + std::to_string(cpu) + "/topology/";
    files[folder + "physical_package_id"] = package + "\n";
    files[folder + "core_id"] = core + "\n";
    if (die) files[folder + "die_id"] = std::string(die) + "\n";
}

void expect_placement(const std::map<unsigned, Placement> &got, unsigned cpu, unsigned package,
                      std::optional<unsigned> die, unsigned core) {
    const auto found = got.find(cpu);
    ASSERT_NE(found, got.end()) << "cpu " << cpu;
    EXPECT_EQ(found->second.group, 0u) << "cpu " << cpu;
    EXPECT_EQ(found->second.package, package) << "cpu " << cpu;
    EXPECT_EQ(found->second.die, die) << "cpu " << cpu;
    EXPECT_EQ(found->second.core, core) << "cpu " << cpu;
}

TEST(KernelCpus, PlacesEveryOnlineProcessorAndNamesTheOfflineOnes) {
    // Two packages of two dies of two cores, core IDs counted per die as some
    // kernels do; processor 5 switched off, its topology gone as on a real
    // kernel; the "possible" slots beyond the present ones hold nothing.
    Files files{{"possible", "0-15\n"}, {"present", "0-7\n"}, {"online", "0-4,6-7\n"}, {"offline", "5,8-15\n"}};
    const char *dies[] = {"0", "1"};
    for (unsigned cpu = 0; cpu < 8; ++cpu) {
        if (cpu != 5) topology(files, cpu, std::to_string(cpu / 4), std::to_string(cpu % 2), dies[cpu / 2 % 2]);
    }
    const SysfsTree tree(files);
    const auto cpus = read_kernel_cpus(tree.root());
    ASSERT_TRUE(cpus.has_value());
    EXPECT_EQ(cpus->online, (std::vector<unsigned>{0, 1, 2, 3, 4, 6, 7}));
    EXPECT_EQ(cpus->offline, (std::vector<unsigned>{5})) << "present and not online; possible slots are no processors";
    EXPECT_EQ(cpus->placement.size(), 7u);
    expect_placement(cpus->placement, 0, 0, 0, 0);
    expect_placement(cpus->placement, 3, 0, 1, 1);
    expect_placement(cpus->placement, 4, 1, 0, 0);
    expect_placement(cpus->placement, 7, 1, 1, 1);
}

TEST(KernelCpus, LeavesOutWhatTheKernelDoesNotKnow) {
    // A kernel before 5.2 has no die_id; an ID of -1 is one the kernel does
    // not know; text that is no number is no ID.
    Files files{{"present", "0-3\n"}, {"online", "0-3\n"}};
    topology(files, 0, "0", "0");
    topology(files, 1, "0", "1");
    topology(files, 2, "-1", "2");
    topology(files, 3, "0", "three");
    const SysfsTree tree(files);
    const auto cpus = read_kernel_cpus(tree.root());
    ASSERT_TRUE(cpus.has_value());
    EXPECT_EQ(cpus->online.size(), 4u);
    EXPECT_TRUE(cpus->offline.empty());
    expect_placement(cpus->placement, 0, 0, std::nullopt, 0);
    expect_placement(cpus->placement, 1, 0, std::nullopt, 1);
    EXPECT_EQ(cpus->placement.count(2), 0u);
    EXPECT_EQ(cpus->placement.count(3), 0u);
}

TEST(KernelCpus, NeedsTheOnlineListAndDoesWithoutThePresentOne) {
    const SysfsTree no_online(Files{{"present", "0-1\n"}});
    EXPECT_FALSE(read_kernel_cpus(no_online.root()).has_value());
    const SysfsTree broken_online(Files{{"online", "0-\n"}, {"present", "0-1\n"}});
    EXPECT_FALSE(read_kernel_cpus(broken_online.root()).has_value());

    Files files{{"online", "0-1\n"}};
    topology(files, 0, "0", "0", "0");
    topology(files, 1, "0", "0", "0");
    const SysfsTree no_present(files);
    const auto cpus = read_kernel_cpus(no_present.root());
    ASSERT_TRUE(cpus.has_value());
    EXPECT_EQ(cpus->online, (std::vector<unsigned>{0, 1}));
    EXPECT_TRUE(cpus->offline.empty());
    EXPECT_EQ(cpus->placement.size(), 2u);
}

}  // namespace
}  // namespace cpuprobe_test
