// The --raw dump: which leaves and subleaves it lists, its line format, and
// that a dump read back lists itself again.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "cpuid/leaf_walk.h"
#include "dump/writer.h"
#include "fixtures.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::decode::CpuidView;
using cpuprobe::decode::LeafAnswer;
using cpuprobe::decode::RecordedCpuid;

std::vector<LeafAnswer> dump_cpuid(const cpuprobe::decode::CpuidSource &source) {
    const CpuidView view(source);
    return cpuprobe::decode::walk_leaves(view);
}

std::set<std::pair<uint32_t, uint32_t>> listed(const std::vector<LeafAnswer> &entries) {
    std::set<std::pair<uint32_t, uint32_t>> keys;
    for (const auto &e : entries) keys.insert({e.leaf, e.subleaf});
    return keys;
}

TEST(RawDump, LineFormatIsLeafDotSubleafThenFourRegisters) {
    EXPECT_EQ(cpuprobe::decode::format_leaf_line({4, 2, {0x1c004121, 0x01c0003f, 0x3f, 0}}),
              "CPUID 00000004.2: 1c004121 01c0003f 0000003f 00000000");
    EXPECT_EQ(cpuprobe::decode::format_leaf_line({0x8000001D, 0x1F, {0xFFFFFFFF, 0, 0, 1}}),
              "CPUID 8000001d.1f: ffffffff 00000000 00000000 00000001");
}

TEST(RawDump, ListsSubleavesWhereLeavesHaveThem) {
    const auto keys = listed(dump_cpuid(first_processor(k_intel_xeon_kvm)));
    // Leaf 4: the four caches, not the terminating fifth.
    for (uint32_t sub = 0; sub < 4; ++sub) EXPECT_TRUE(keys.count({4, sub})) << sub;
    EXPECT_FALSE(keys.count({4, 4}));
    // Leaf 7: subleaves 0..EAX of subleaf 0 (2 here).
    EXPECT_TRUE(keys.count({7, 2}));
    EXPECT_FALSE(keys.count({7, 3}));
    // Leaf 0xD: only the XSAVE components the processor supports.
    EXPECT_TRUE(keys.count({0xD, 0x12}));  // AMX tile data
    EXPECT_FALSE(keys.count({0xD, 3}));
    // Hypervisor leaves, because the hypervisor bit is set; every extended leaf.
    EXPECT_TRUE(keys.count({0x40000001, 0}));
    for (uint32_t leaf = 0x80000000; leaf <= 0x80000008; ++leaf) EXPECT_TRUE(keys.count({leaf, 0})) << leaf;
    EXPECT_FALSE(keys.count({0x80000009, 0}));
}

TEST(RawDump, AmdCacheLeafIsListedUntilItsEnd) {
    const auto keys = listed(dump_cpuid(first_processor(k_amd_epyc_7742)));
    for (uint32_t sub = 0; sub < 4; ++sub) EXPECT_TRUE(keys.count({0x8000001D, sub})) << sub;
    EXPECT_FALSE(keys.count({0x8000001D, 4}));
    EXPECT_FALSE(keys.count({0x40000000, 0})) << "no hypervisor bit, no hypervisor leaves";
    EXPECT_TRUE(keys.count({0x80000020, 3}));
}

TEST(RawDump, ADumpReadBackListsTheSameLines) {
    const auto entries = dump_cpuid(first_processor(k_intel_xeon_kvm));
    std::string text;
    for (const auto &e : entries) text += cpuprobe::decode::format_leaf_line(e) + "\n";
    std::string recorded;
    std::istringstream lines{std::string(k_intel_xeon_kvm)};
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("CPUID ", 0) == 0) recorded += line + "\n";
    }
    EXPECT_EQ(text, recorded);
}

TEST(RawDump, NonsenseMaximumLeavesAreBounded) {
    RecordedCpuid cpu;
    cpu.set(0, 0, {0xFFFFFFFF, 0, 0, 0});
    cpu.set(0x80000000, 0, {0xFFFFFFFF, 0, 0, 0});
    const auto entries = dump_cpuid(cpu);
    EXPECT_LT(entries.size(), 4096u);
    EXPECT_GT(entries.size(), 256u);
}

}  // namespace
}  // namespace cpuprobe_test
