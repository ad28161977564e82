// The view's promises at the edges of the leaf ranges: zeros (every
// register) beyond a range's maximum, the hypervisor range on a processor
// with only leaf 1, a hypervisor maximum that names no hypervisor leaf, and
// the Centaur range read only where the vendor defines it.
#include <gtest/gtest.h>

#include <cstdint>

#include "model/cpuid_view.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CpuidView;
using cpuprobe::LeafRange;

constexpr uint32_t kHypervisorBit = 1u << 31;  // leaf 1 ECX
constexpr Registers kOnes{~0u, ~0u, ~0u, ~0u};

void expect_zeros(const Registers &r) {
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.ebx, 0u);
    EXPECT_EQ(r.ecx, 0u);
    EXPECT_EQ(r.edx, 0u);
}

TEST(CpuidView, EveryRegisterReadsZeroWhereTheProcessorGaveNothing) {
    // Leaf 5 lies beyond the maximum, whatever the source holds there;
    // leaf 1 is within it but was not recorded.
    const auto cpu = processor({intel(2), {5, 0, kOnes}, {0x80000001u, 0, kOnes}});
    const CpuidView view(cpu);
    expect_zeros(view.query(5));
    expect_zeros(view.query(1));
    expect_zeros(view.query(0x80000001u));  // no extended range at all
}

TEST(CpuidView, AHypervisorIsSeenFromLeaf1Up) {
    const auto cpu = processor(
        {intel(1), {1, 0, {0x000906A3, 0, kHypervisorBit, 0}}, {0x40000000u, 0, {0x40000001u, 0x4B4D564B, 0, 0}}});
    const CpuidView view(cpu);
    EXPECT_TRUE(view.present(LeafRange::hypervisor));
    EXPECT_EQ(view.reported_max(LeafRange::hypervisor), 0x40000001u);
}

TEST(CpuidView, AHypervisorMaximumOutsideItsRangeReadsNoMoreThanLeaf40000000) {
    // Some hypervisors answer 0 (or another range's leaf) for their maximum.
    for (const uint32_t maximum : {0u, 0x0000000Du}) {
        SCOPED_TRACE(maximum);
        const auto cpu = processor({intel(1),
                                    {1, 0, {0x000906A3, 0, kHypervisorBit, 0}},
                                    {0x40000000u, 0, {maximum, 0x4B4D564B, 0, 0}},
                                    {0x40000001u, 0, kOnes}});
        const CpuidView view(cpu);
        EXPECT_EQ(view.reported_max(LeafRange::hypervisor), 0x40000000u);
        expect_zeros(view.query(0x40000001u));
    }
}

TEST(CpuidView, TheCentaurRangeIsReadOnlyWhereTheVendorDefinesIt) {
    // Centaur and Zhaoxin define 0xC0000000; others answer it with junk,
    // here a value that would name a Centaur leaf.
    const struct {
        Answer leaf0;
        bool present;
    } cases[] = {{centaur(1), true}, {leaf0("  Shanghai  ", 1), true}, {intel(1), false}, {amd(1), false}};
    for (const auto &c : cases) {
        const auto cpu = processor({c.leaf0, {0xC0000000u, 0, {0xC0000001u, 0, 0, 0}}, {0xC0000001u, 0, kOnes}});
        const CpuidView view(cpu);
        EXPECT_EQ(view.present(LeafRange::centaur), c.present) << std::hex << c.leaf0.r.ebx;
        EXPECT_EQ(view.reported_max(LeafRange::centaur), c.present ? 0xC0000001u : 0u);
        EXPECT_EQ(view.readable_max(LeafRange::centaur), c.present ? 0xC0000001u : 0u);
        EXPECT_EQ(view.query(0xC0000001u).edx, c.present ? ~0u : 0u);
        // The range's first leaf is answered as given either way.
        EXPECT_EQ(view.query(0xC0000000u).eax, 0xC0000001u);
    }
}

}  // namespace
}  // namespace cpuprobe_test
