// This machine read live on Linux: every processor the kernel has online,
// each leaf asked on the processor it is recorded for, the kernel's
// placement beside it, a narrowed affinity kept (the machine still listed
// whole) and the thread's own affinity given back afterwards.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/sysinfo.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "live/linux/cpu_list.h"
#include "live/linux/instruction_cpuid.h"
#include "live/linux/live_processors.h"
#include "live/linux/pinned_thread.h"
#include "live/live.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::Machine;
using cpuprobe::Registers;
using cpuprobe::live::allowed_cpus;

// The instruction, noting on which processor each query ran.
class WhereItRan final : public cpuprobe::CpuidSource {
public:
    Registers query(uint32_t leaf, uint32_t subleaf) const override {
        ++queries_on[sched_getcpu()];
        return cpuprobe::live::InstructionCpuid().query(leaf, subleaf);
    }
    mutable std::map<int, std::size_t> queries_on;
};

// Each processor's answers were all asked on it: the walk asks each leaf
// and subleaf once and keeps every answer, so the counts match only if no
// query ran anywhere else.
void expect_read_where_recorded(const Machine &machine, const WhereItRan &source) {
    std::map<int, std::size_t> recorded;
    for (const auto &p : machine.processors) {
        if (!p.cpuid.empty()) recorded[static_cast<int>(p.number)] = p.cpuid.answers().size();
    }
    EXPECT_EQ(source.queries_on, recorded);
}

std::vector<unsigned> sysfs_list(const std::string &name) {
    std::ifstream file("/sys/devices/system/cpu/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return cpuprobe::live::parse_cpu_list(text.str()).value_or(std::vector<unsigned>{});
}

void set_affinity(const std::vector<unsigned> &cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const unsigned cpu : cpus) CPU_SET(cpu, &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof(set), &set), 0);
}

// Gives the test's thread its affinity back, whatever a test did to it.
class LiveProcessors : public testing::Test {
protected:
    void SetUp() override { before_ = allowed_cpus(); }
    void TearDown() override { set_affinity(before_); }
    std::vector<unsigned> before_;
};

TEST_F(LiveProcessors, EveryOnlineProcessorIsReadOnItWithTheKernelsPlacement) {
    const WhereItRan source;
    const Machine machine = cpuprobe::live::read_every_processor(source);
    ASSERT_EQ(machine.processors.size(), static_cast<std::size_t>(get_nprocs()));
    std::set<unsigned> numbers;
    for (const auto &p : machine.processors) {
        numbers.insert(p.number);
        EXPECT_TRUE(p.placement.has_value()) << "cpu " << p.number;
        const bool allowed = std::count(before_.begin(), before_.end(), p.number) > 0;
        EXPECT_EQ(!p.cpuid.empty(), allowed) << "cpu " << p.number << ": read exactly when the thread may run there";
        if (allowed) {
            EXPECT_TRUE(p.cpuid.has(0, 0));
        }
    }
    const std::vector<unsigned> online = sysfs_list("online");
    EXPECT_EQ(numbers, std::set<unsigned>(online.begin(), online.end()));
    expect_read_where_recorded(machine, source);
    EXPECT_EQ(allowed_cpus(), before_) << "the thread's affinity is given back";

    // The kernel's own "offline" list holds possible slots too: the present ones are the machine's.
    std::vector<unsigned> offline;
    const auto present = sysfs_list("present");
    for (const unsigned cpu : sysfs_list("offline")) {
        if (std::count(present.begin(), present.end(), cpu)) offline.push_back(cpu);
    }
    EXPECT_EQ(machine.offline, offline);
}

TEST_F(LiveProcessors, ANarrowedAffinityIsKeptAndTheMachineStillListedWhole) {
    if (before_.size() < 2) GTEST_SKIP() << "one processor to run on: nothing to narrow";
    const std::vector<unsigned> narrowed(before_.begin() + 1, before_.end());
    set_affinity(narrowed);

    const WhereItRan source;
    const Machine machine = cpuprobe::live::read_every_processor(source);
    EXPECT_EQ(machine.processors.size(), static_cast<std::size_t>(get_nprocs()));
    for (const auto &p : machine.processors) {
        const bool allowed = std::count(narrowed.begin(), narrowed.end(), p.number) > 0;
        EXPECT_EQ(!p.cpuid.empty(), allowed) << "cpu " << p.number;
        EXPECT_TRUE(p.placement.has_value()) << "cpu " << p.number << ": placed, read or not";
    }
    expect_read_where_recorded(machine, source);
    EXPECT_EQ(allowed_cpus(), narrowed) << "a narrowing the user chose is kept, not widened";
}

TEST_F(LiveProcessors, TheProcessorTheThreadIsOnAloneIsReadThereUnplaced) {
    const unsigned cpu = before_.back();
    set_affinity({cpu});
    const WhereItRan source;
    const Machine machine = cpuprobe::live::read_this_processor(source);
    ASSERT_EQ(machine.processors.size(), 1u);
    EXPECT_EQ(machine.processors[0].number, cpu);
    EXPECT_FALSE(machine.processors[0].placement.has_value()) << "one processor says nothing of the machine's shape";
    EXPECT_TRUE(machine.offline.empty());
    expect_read_where_recorded(machine, source);
    EXPECT_EQ(allowed_cpus(), std::vector<unsigned>{cpu});
}

TEST_F(LiveProcessors, TheLiveInterfaceReadsTheSameMachine) {
    Machine every, one;
    std::string error;
    cpuprobe::live::LiveOptions options;
    options.probe_library = "/nowhere/cpuprobe.dll";  // ignored on Linux: no DLL is needed
    ASSERT_TRUE(cpuprobe::live::read_machine(options, every, error)) << error;
    EXPECT_EQ(every.processors.size(), static_cast<std::size_t>(get_nprocs()));
    options.every_processor = false;
    ASSERT_TRUE(cpuprobe::live::read_machine(options, one, error)) << error;
    ASSERT_EQ(one.processors.size(), 1u);
    EXPECT_FALSE(one.processors[0].placement.has_value());
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(cpuprobe::live::probe_library_version(options), "");
}

}  // namespace
}  // namespace cpuprobe_test
