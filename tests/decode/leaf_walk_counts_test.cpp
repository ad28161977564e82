// The leaves whose subleaf 0 gives the highest subleaf in EAX (SDM vol. 2A:
// 07H, 14H, 17H, 18H, 1DH, 20H) are walked through that subleaf and no
// further, and a count no processor gives stops at the walk's bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cpuid/leaf_walk.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

// Subleaves of `leaf` the walk lists.
unsigned listed(const std::vector<cpuprobe::decode::LeafAnswer> &walk, uint32_t leaf) {
    unsigned n = 0;
    for (const auto &a : walk) n += a.leaf == leaf;
    return n;
}

TEST(LeafWalkCounts, CountedLeavesAreWalkedToTheSubleafTheyName) {
    for (const uint32_t leaf : {0x07u, 0x14u, 0x17u, 0x18u, 0x1Du, 0x20u}) {
        SCOPED_TRACE(leaf);
        // Subleaf 0 names subleaf 2 the highest; subleaf 3 answers too.
        const auto cpu = processor({intel(0x20),
                                    {leaf, 0, {2, 0, 0, 0}},
                                    {leaf, 1, {0, 1, 0, 0}},
                                    {leaf, 2, {0, 2, 0, 0}},
                                    {leaf, 3, {0, 3, 0, 0}}});
        const cpuprobe::decode::CpuidView view(cpu);
        EXPECT_EQ(listed(cpuprobe::decode::walk_leaves(view), leaf), 3u);
    }
}

TEST(LeafWalkCounts, ACountNoProcessorGivesStopsAtTheBound) {
    const auto cpu = processor({intel(0x18), {0x18, 0, {~0u, 0, 0, 0}}});
    const cpuprobe::decode::CpuidView view(cpu);
    EXPECT_EQ(listed(cpuprobe::decode::walk_leaves(view), 0x18), 64u);
}

}  // namespace
}  // namespace cpuprobe_test
