// Hybrid parts (leaf 7 EDX bit 15): core types from leaf 0x1A on every
// logical processor, each with its cores, logical processors and caches.
#include <gtest/gtest.h>

#include "decode.h"
#include "expected_caches.h"
#include "fixtures.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::decode::CacheType;
using cpuprobe::decode::CpuInfo;

constexpr auto D = CacheType::data, I = CacheType::instruction, U = CacheType::unified;

// Core i9-12900K: 8 performance cores with Hyper-Threading and 8 efficiency
// cores in two clusters of 4 sharing an L2; one L3 for all 24 threads.
TEST(Hybrid, EachCoreTypeHasItsCountsAndCaches) {
    const CpuInfo info =
        cpuprobe::decode::decode(corpus_dump("intel/x86-64/golden-cove/12th-gen-intel-core-i9-12900k"));
    SCOPED_TRACE(describe(info));
    EXPECT_EQ(info.packages, 1u);
    EXPECT_EQ(info.cores, 16u);
    EXPECT_EQ(info.logical_processors, 24u);
    ASSERT_EQ(info.core_types.size(), 2u);

    EXPECT_EQ(info.core_types[0].type, "performance");
    EXPECT_EQ(info.core_types[0].cores, 8u);
    EXPECT_EQ(info.core_types[0].logical_processors, 16u);
    expect_caches(
        info.core_types[0].caches,
        {{1, D, 48, 12, 64, 2, 8}, {1, I, 32, 8, 64, 2, 8}, {2, U, 1280, 10, 64, 2, 8}, {3, U, 30720, 12, 64, 24, 1}});

    EXPECT_EQ(info.core_types[1].type, "efficiency");
    EXPECT_EQ(info.core_types[1].cores, 8u);
    EXPECT_EQ(info.core_types[1].logical_processors, 8u);
    expect_caches(
        info.core_types[1].caches,
        {{1, D, 32, 8, 64, 1, 8}, {1, I, 64, 8, 64, 1, 8}, {2, U, 2048, 16, 64, 4, 2}, {3, U, 30720, 12, 64, 24, 1}});

    // The package: every kind of cache once, the shared L3 once.
    expect_caches(info.caches, {{1, D, 48, 12, 64, 2, 8},
                                {1, D, 32, 8, 64, 1, 8},
                                {1, I, 32, 8, 64, 2, 8},
                                {1, I, 64, 8, 64, 1, 8},
                                {2, U, 1280, 10, 64, 2, 8},
                                {2, U, 2048, 16, 64, 4, 2},
                                {3, U, 30720, 12, 64, 24, 1}});
}

// Core Ultra 5 125H (Meteor Lake): its two low-power efficiency cores have
// the efficiency cores' type in leaf 0x1A but sit outside the L3.
TEST(Hybrid, EfficiencyCoresWithoutTheL3AreTheirOwnType) {
    const CpuInfo info = cpuprobe::decode::decode(corpus_dump("intel/x86-64/redwood-cove/intel-core-ultra-5-125h"));
    SCOPED_TRACE(describe(info));
    EXPECT_EQ(info.cores, 14u);
    EXPECT_EQ(info.logical_processors, 18u);
    ASSERT_EQ(info.core_types.size(), 3u);
    const struct {
        const char *type;
        unsigned cores, logical;
    } expected[] = {{"performance", 4, 8}, {"efficiency", 8, 8}, {"low-power efficiency", 2, 2}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(info.core_types[i].type, expected[i].type);
        EXPECT_EQ(info.core_types[i].cores, expected[i].cores);
        EXPECT_EQ(info.core_types[i].logical_processors, expected[i].logical);
    }
    expect_caches(info.core_types[2].caches,
                  {{1, D, 32, 8, 64, 1, 2}, {1, I, 64, 8, 64, 1, 2}, {2, U, 2048, 16, 64, 2, 1}});
    // The L3 serves the 16 other logical processors.
    expect_caches({info.caches.back()}, {{3, U, 18432, 12, 64, 16, 1}});
}

TEST(Hybrid, ADumpOfSomeLogicalProcessorsGivesTypesButNoCountsOfThem) {
    // Core i7-1365U: 2 performance and 8 efficiency cores, 12 threads; the
    // dump holds only the performance cores' 4.
    const CpuInfo info = cpuprobe::decode::decode(corpus_dump("intel/x86-64/raptor-cove/13th-gen-intel-core-i7-1365u"));
    SCOPED_TRACE(describe(info));
    EXPECT_FALSE(info.packages.has_value());
    EXPECT_EQ(info.logical_processors, 12u);  // leaf 0xB counts the package
    EXPECT_FALSE(info.cores.has_value());     // but not, on a hybrid part, its cores
    ASSERT_EQ(info.core_types.size(), 1u);
    EXPECT_EQ(info.core_types[0].type, "performance");
    EXPECT_FALSE(info.core_types[0].cores.has_value());
    EXPECT_FALSE(info.core_types[0].logical_processors.has_value());
}

TEST(Hybrid, ACoreTypeWithoutTheHybridBitIsNoHybrid) {
    // Celeron N5095A (Tremont) names its cores Atom in leaf 0x1A, and the
    // Core i5-12500 leaves leaf 0x1A empty; neither mixes kinds of cores.
    for (const char *path :
         {"intel/x86-atom/tremont/intel-celeron-n5095a", "intel/x86-64/golden-cove/12th-gen-intel-core-i5-12500"}) {
        const CpuInfo info = cpuprobe::decode::decode(corpus_dump(path));
        EXPECT_TRUE(info.core_types.empty()) << path << "\n" << describe(info);
        EXPECT_TRUE(info.cores.has_value()) << path;
    }
}

}  // namespace
}  // namespace cpuprobe_test
