// A core whose two threads report different core types (hwloc's made-up
// Intel-CPUID.1A-1p2co2t dump; every real hybrid part types whole cores).
// The core's L1 is one copy seen by both types: the package lists it once
// and counts each copy once, where it listed the core as a copy of one type
// and again within the other's, three L1d copies in a two-core package. Copies
// alike in shape but apart (each type's own cores) stay apart.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "decode/decode.h"
#include "expected_caches.h"
#include "made_machines.h"

namespace {

using namespace cpuprobe_test;

constexpr uint32_t kCore = 0x40000000, kAtom = 0x20000000;  // leaf 0x1A EAX[31:24]

// Two cores of two threads (APIC IDs 0-3), each core with its own 32 KB L1d;
// `types[id]` is leaf 0x1A EAX of each.
cpuprobe::CpuInfo two_cores(const uint32_t (&types)[4]) {
    return decoded(machine_of(4, [&](unsigned id) {
        return std::vector<Answer>{intel(0x1A),
                                   leaf1(0x000806e9, id, 0x040800, 0, 0x178bfbff),
                                   {4, 0, {0x00004121, 0x01c0003f, 0x3f, 0}},  // L1d, 2 sharing IDs
                                   {4, 1, {}},
                                   {7, 0, {0, 0, 0, 1u << 15}},  // hybrid
                                   {0xB, 0, {1, 2, 0x100, id}},
                                   {0xB, 1, {2, 4, 0x201, id}},
                                   {0xB, 2, {0, 0, 2, id}},
                                   {0x1A, 0, {types[id], 0, 0, 0}}};
    }));
}

TEST(MixedCoreTypes, ACoreSeenByTwoTypesIsOneCopy) {
    const cpuprobe::CpuInfo info = two_cores({kAtom, kCore, kCore, kCore});
    SCOPED_TRACE(describe(info));
    expect_caches(info.caches, {{1, D, 32, 8u, 64u, 2u, 2u}});
    EXPECT_NE(warning_with(info, {"processors 0 and 1 share a core but report different core types (performance, "
                                  "efficiency): the core is counted under each type, its caches once"}),
              "")
        << all_warnings(info);
    ASSERT_EQ(info.core_types.size(), 2u);
    EXPECT_EQ(info.core_types[0].cores, 2u);  // cores 0 and 1: the sum is more than the package's
    EXPECT_EQ(info.core_types[1].cores, 1u);
}

TEST(MixedCoreTypes, AlikeCopiesOfWholeCoresOfEachTypeStayApart) {
    const cpuprobe::CpuInfo info = two_cores({kAtom, kAtom, kCore, kCore});
    SCOPED_TRACE(describe(info));
    expect_caches(info.caches, {{1, D, 32, 8u, 64u, 2u, 1u}, {1, D, 32, 8u, 64u, 2u, 1u}});
    EXPECT_TRUE(info.warnings.empty()) << all_warnings(info);
}

}  // namespace
