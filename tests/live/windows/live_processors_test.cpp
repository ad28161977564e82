// Reading every logical processor through the shipped DLL: one section per
// processor the system has, the OS's placement beside it, and the thread's
// own affinity given back afterwards.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>

#include "live/windows/live_processors.h"
#include "live/windows/probe_library.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::Machine;

class LiveProcessors : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(library_.load(error) && library_.require({"cpuid"}, error)) << error;
    }
    cpuprobe::live::ProbeLibrary library_;
};

TEST_F(LiveProcessors, EveryProcessorIsReadOnceWithTheOperatingSystemsPlacement) {
    const Machine machine = cpuprobe::live::read_every_processor(library_.cpuid);
    const DWORD expected = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    ASSERT_EQ(machine.processors.size(), expected);
    std::set<unsigned> packages, cores;
    for (size_t i = 0; i < machine.processors.size(); ++i) {
        const auto &p = machine.processors[i];
        EXPECT_EQ(p.number, i);
        EXPECT_TRUE(p.cpuid.has(0, 0));
        ASSERT_TRUE(p.placement.has_value());
        packages.insert(p.placement->package);
        cores.insert(p.placement->core);
    }
    EXPECT_GE(packages.size(), 1u);
    EXPECT_GE(cores.size(), packages.size());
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

    const Machine every = cpuprobe::live::read_every_processor(library_.cpuid);
    GetThreadGroupAffinity(GetCurrentThread(), &after);
    EXPECT_EQ(after.Group, chosen.Group);
    EXPECT_EQ(after.Mask, chosen.Mask);
    EXPECT_EQ(every.processors.size(), GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));

    const Machine one = cpuprobe::live::read_this_processor(library_.cpuid);
    GetThreadGroupAffinity(GetCurrentThread(), &after);
    EXPECT_EQ(after.Mask, chosen.Mask);
    ASSERT_EQ(one.processors.size(), 1u);
    EXPECT_FALSE(one.processors[0].placement.has_value()) << "one processor says nothing about the machine's shape";
    SetThreadGroupAffinity(GetCurrentThread(), &before, nullptr);
}

}  // namespace
}  // namespace cpuprobe_test
