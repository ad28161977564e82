// Reading every logical processor through the shipped DLL: one section per
// processor the system has, the OS's placement beside it, and the thread's
// own affinity given back afterwards.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>

#include "live_processors.h"
#include "probe_library.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::loader::LiveMachine;

class LiveProcessors : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(library_.load(error) && library_.require({"cpuid"}, error)) << error;
    }
    cpuprobe::loader::ProbeLibrary library_;
};

TEST_F(LiveProcessors, EveryProcessorIsReadOnceWithTheOperatingSystemsPlacement) {
    const LiveMachine machine = cpuprobe::loader::read_every_processor(library_.cpuid);
    const DWORD expected = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    ASSERT_EQ(machine.dump.processors.size(), expected);
    EXPECT_EQ(machine.unreadable, 0u);
    for (size_t i = 0; i < machine.dump.processors.size(); ++i) {
        EXPECT_EQ(machine.dump.processors[i].number, i);
        EXPECT_TRUE(machine.dump.processors[i].cpuid.has(0, 0));
    }
    ASSERT_TRUE(machine.os.has_value());
    ASSERT_EQ(machine.os->size(), expected);
    std::set<unsigned> packages;
    for (const auto &p : *machine.os) packages.insert(p.package);
    EXPECT_GE(packages.size(), 1u);
}

TEST_F(LiveProcessors, TheThreadKeepsItsOwnAffinityAfterwards) {
    // A mask the test chose, not the default, so that a reset to "all
    // processors" would show as well as a mask left on the last one.
    GROUP_AFFINITY chosen{}, before{}, after{};
    GetThreadGroupAffinity(GetCurrentThread(), &before);
    chosen.Group = before.Group;
    chosen.Mask = before.Mask & ~KAFFINITY(1);
    if (chosen.Mask == 0) GTEST_SKIP() << "one processor: no mask other than the default";
    ASSERT_TRUE(SetThreadGroupAffinity(GetCurrentThread(), &chosen, nullptr));

    const LiveMachine every = cpuprobe::loader::read_every_processor(library_.cpuid);
    GetThreadGroupAffinity(GetCurrentThread(), &after);
    EXPECT_EQ(after.Group, chosen.Group);
    EXPECT_EQ(after.Mask, chosen.Mask);
    EXPECT_EQ(every.dump.processors.size(), GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));

    const LiveMachine one = cpuprobe::loader::read_this_processor(library_.cpuid);
    GetThreadGroupAffinity(GetCurrentThread(), &after);
    EXPECT_EQ(after.Mask, chosen.Mask);
    EXPECT_EQ(one.dump.processors.size(), 1u);
    EXPECT_FALSE(one.os.has_value()) << "one processor says nothing about the machine's shape";
    SetThreadGroupAffinity(GetCurrentThread(), &before, nullptr);
}

}  // namespace
}  // namespace cpuprobe_test
