// How far the walk goes in each kind of subleaf list (SDM vol. 2A): the
// leaves whose subleaf 0 gives the highest subleaf in EAX (07H, 14H, 17H,
// 18H, 1DH, 20H) to that subleaf; a list that ends with an empty subleaf (04H)
// to the last full one, subleaf 0 always; XSAVE's (0DH) to every component
// its bitmaps name,
// those above 31 from EDX; every list to the walk's bound at most; and an
// absent range to its first leaf, the evidence that it is absent.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "model/leaf_walk.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

// Subleaves of `leaf` the walk lists.
unsigned listed(const std::vector<cpuprobe::LeafAnswer> &walk, uint32_t leaf) {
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
        const cpuprobe::CpuidView view(cpu);
        EXPECT_EQ(listed(cpuprobe::walk_leaves(view), leaf), 3u);
    }
}

TEST(LeafWalkCounts, ACountNoProcessorGivesStopsAtTheBound) {
    const auto cpu = processor({intel(0x18), {0x18, 0, {~0u, 0, 0, 0}}});
    const cpuprobe::CpuidView view(cpu);
    EXPECT_EQ(listed(cpuprobe::walk_leaves(view), 0x18), 64u);
}

TEST(LeafWalkCounts, AListEndsBeforeItsEmptySubleafOrAtTheBound) {
    const auto one = processor({intel(4), {4, 0, {0x00000121, 0x01C0003F, 0x0000003F, 0}}});
    const cpuprobe::CpuidView one_view(one);
    EXPECT_EQ(listed(cpuprobe::walk_leaves(one_view), 4), 1u);

    // A leaf 4 that never ends: every subleaf answers the same cache.
    struct Endless final : cpuprobe::CpuidSource {
        Registers query(uint32_t leaf, uint32_t) const override {
            if (leaf == 0) return intel(4).r;
            return leaf == 4 ? Registers{0x00000121, 0x01C0003F, 0x0000003F, 0} : Registers{};
        }
    } endless;
    const cpuprobe::CpuidView endless_view(endless);
    EXPECT_EQ(listed(cpuprobe::walk_leaves(endless_view), 4), 64u);
}

TEST(LeafWalkCounts, EachListEndsWhereItsTypeFieldIsZero) {
    // The list's first entry has type 1; the next a zero type beside a set
    // bit above the field, which ends the list all the same.
    struct Case {
        uint32_t leaf;
        Registers set_beside_the_field;
        unsigned listed;  // subleaves, those before the list's first entry included
    };
    const Case cases[] = {
        {0x12, {0x10, 0, 0, 0}, 3},    // EPC sections from subleaf 2: EAX[3:0], bit 4 set
        {0x1B, {0x1000, 0, 0, 0}, 1},  // PCONFIG targets: EAX[11:0], bit 12 set
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.leaf);
        const uint32_t first = c.leaf == 0x12 ? 2 : 0;
        const auto cpu = processor({intel(0x1B),
                                    {c.leaf, first, {1, 0, 0, 0}},
                                    {c.leaf, first + 1, c.set_beside_the_field},
                                    {c.leaf, first + 2, {0, 0, 0, 0}}});
        const cpuprobe::CpuidView view(cpu);
        EXPECT_EQ(listed(cpuprobe::walk_leaves(view), c.leaf), c.listed);
    }
}

TEST(LeafWalkCounts, AnEmptySubleaf0IsListedAndEndsTheList) {
    // Leaf 4 whose subleaf 0 names no cache, though subleaf 1 answers.
    const auto cpu = processor({intel(4), {4, 1, {0x00000121, 0x01C0003F, 0x0000003F, 0}}});
    const cpuprobe::CpuidView view(cpu);
    std::vector<uint32_t> subleaves;
    for (const auto &a : cpuprobe::walk_leaves(view)) {
        if (a.leaf == 4) subleaves.push_back(a.subleaf);
    }
    EXPECT_EQ(subleaves, (std::vector<uint32_t>{0}));
}

TEST(LeafWalkCounts, XsaveComponentsAbove31ComeFromEdx) {
    // Subleaf 0 EDX bit 1 and subleaf 1 EDX bit 2: components 33 and 34.
    const auto cpu = processor({intel(0xD), {0xD, 0, {0x3, 0, 0, 0x2}}, {0xD, 1, {0, 0, 0, 0x4}}});
    const cpuprobe::CpuidView view(cpu);
    std::vector<uint32_t> subleaves;
    for (const auto &a : cpuprobe::walk_leaves(view)) {
        if (a.leaf == 0xD) subleaves.push_back(a.subleaf);
    }
    EXPECT_EQ(subleaves, (std::vector<uint32_t>{0, 1, 33, 34}));
}

TEST(LeafWalkCounts, AnAbsentRangeIsListedByItsFirstLeaf) {
    const auto cpu = processor({intel(1), {0x80000000u, 0, {0x00000001, 0, 0, 0}}});
    const cpuprobe::CpuidView view(cpu);
    std::vector<std::pair<uint32_t, uint32_t>> extended;
    for (const auto &a : cpuprobe::walk_leaves(view)) {
        if (a.leaf >= 0x80000000u) extended.emplace_back(a.leaf, a.subleaf);
    }
    EXPECT_EQ(extended, (std::vector<std::pair<uint32_t, uint32_t>>{{0x80000000u, 0}}));
}

}  // namespace
}  // namespace cpuprobe_test
