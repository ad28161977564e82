// On a hybrid part the package lists a cache once when several core types
// see the same copies (the L3), and once per core type when their copies
// differ, even where the caches are alike in shape and in number of copies.
// A core type leaf 0x1A or 0x80000026 does not name is named by its number,
// a processor is hybrid by leaf 7 even when that is its highest leaf, and
// only AMD's parts take their core types from 0x80000026.
#include <gtest/gtest.h>

#include <cstdint>

#include "decode/decode.h"
#include "expected_caches.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CpuInfo;
using cpuprobe::Machine;

constexpr uint32_t kHybrid = 1u << 15;          // leaf 7 EDX
constexpr uint32_t kCore = 0x40, kAtom = 0x20;  // leaf 0x1A EAX[31:24]

// Four cores of one thread (leaf 0xB: SMT shift 0, package shift 2): two
// performance cores with a 1 MB L2 each, two efficiency cores sharing a
// 2 MB L2; every core has a 32 KB L1d of the same shape, all share the L3.
cpuprobe::RecordedCpuid core(uint32_t apic_id, uint32_t efficiency_type = kAtom,
                             uint32_t max_extended_leaf = 0x80000008u) {
    const bool performance = apic_id < 2;
    const Registers l2 = performance ? Registers{0x00000143, 0x03C0003F, 0x000003FF, 0}   // 1 MB, one core
                                     : Registers{0x00004143, 0x03C0003F, 0x000007FF, 0};  // 2 MB, two cores
    return processor({intel(0x1A),
                      {1, 0, {0x000906A3, 0, 0, 0}},
                      {4, 0, {0x00000121, 0x01C0003F, 0x0000003F, 0}},
                      {4, 1, l2},
                      {4, 2, {0x0000C163, 0x03C0003F, 0x00001FFF, 0}},
                      {7, 0, {0, 0, 0, kHybrid}},
                      {0xB, 0, {0, 1, 0x0100, apic_id}},
                      {0xB, 1, {2, 4, 0x0201, apic_id}},
                      {0x1A, 0, {(performance ? kCore : efficiency_type) << 24, 0, 0, 0}},
                      extended(max_extended_leaf)});
}

TEST(HybridCopies, AlikeCachesOfTwoCoreTypesAreListedApart) {
    Machine dump;
    for (uint32_t id = 0; id < 4; ++id) dump.processors.push_back({core(id), id, std::nullopt});
    const CpuInfo info = cpuprobe::decode::decode(dump);
    SCOPED_TRACE(describe(info));
    ASSERT_EQ(info.core_types.size(), 2u);
    // Each type's two L1d copies are its own two cores'.
    expect_caches(info.caches, {{1, D, 32, 8u, 64u, 1u, 2u},
                                {1, D, 32, 8u, 64u, 1u, 2u},
                                {2, U, 1024, 16u, 64u, 1u, 2u},
                                {2, U, 2048, 16u, 64u, 2u, 1u},
                                {3, U, 8192, 16u, 64u, 4u, 1u}});
}

TEST(HybridCopies, AnUnknownCoreTypeIsNamedByItsNumber) {
    Machine dump;
    for (uint32_t id = 0; id < 4; ++id) dump.processors.push_back({core(id, 0x10), id, std::nullopt});
    const CpuInfo info = cpuprobe::decode::decode(dump);
    ASSERT_EQ(info.core_types.size(), 2u);
    EXPECT_EQ(info.core_types[0].type, "performance");
    EXPECT_EQ(info.core_types[1].type, "type 0x10");
}

// Efficiency cores outside the L3 are low-power, alone as beside efficiency
// cores inside it (Lunar Lake's Skymont cores stop at their L2).
TEST(HybridCopies, EfficiencyCoresOutsideTheL3AreLowPowerEvenAlone) {
    Machine dump;
    for (uint32_t id = 0; id < 4; ++id) {
        cpuprobe::RecordedCpuid cpu = core(id);
        if (id >= 2) cpu.set(4, 2, {});  // no L3
        dump.processors.push_back({cpu, id, std::nullopt});
    }
    const CpuInfo info = cpuprobe::decode::decode(dump);
    ASSERT_EQ(info.core_types.size(), 2u);
    EXPECT_EQ(info.core_types[1].type, "low-power efficiency");
}

// Two groups of efficiency cores that differ only in their L2 keep the
// order of their first processors.
TEST(HybridCopies, GroupsOfOneTypeKeepTheirProcessorsOrder) {
    Machine dump;
    for (uint32_t id = 0; id < 4; ++id) {
        cpuprobe::RecordedCpuid cpu = core(id);
        if (id == 3) cpu.set(4, 1, {0x00004143, 0x03C0003F, 0x00000FFF, 0});  // a 4 MB L2
        dump.processors.push_back({cpu, id, std::nullopt});
    }
    const CpuInfo info = cpuprobe::decode::decode(dump);
    SCOPED_TRACE(describe(info));
    ASSERT_EQ(info.core_types.size(), 3u);
    for (const std::size_t i : {1u, 2u}) EXPECT_EQ(info.core_types[i].type, "efficiency");
    EXPECT_EQ(info.core_types[1].caches[1].size_bytes, 2048u * 1024);
    EXPECT_EQ(info.core_types[2].caches[1].size_bytes, 4096u * 1024);
}

TEST(HybridCopies, AnUnknownAmdCoreTypeIsNamedByItsNumber) {
    // 0x80000026 subleaf 0: the heterogeneous bit, and core types 0 and 2.
    Machine dump;
    for (uint32_t type : {0u, 2u}) {
        dump.processors.push_back({processor({amd(1),
                                              {1, 0, {0x00B20F40, 0, 0, 0}},
                                              extended(0x80000026u),
                                              {0x80000026u, 0, {1u << 30, type << 28, 0x100, 0}}}),
                                   type, std::nullopt});
    }
    const CpuInfo info = cpuprobe::decode::decode(dump);
    ASSERT_EQ(info.core_types.size(), 2u);
    EXPECT_EQ(info.core_types[0].type, "performance");
    EXPECT_EQ(info.core_types[1].type, "AMD type 2");
}

TEST(HybridCopies, AnIntelPartKeepsLeaf1ACoreTypesWhateverItsExtendedRange) {
    // 0x80000026 within the range but unanswered: on Intel it is no leaf.
    Machine dump;
    for (uint32_t id = 0; id < 4; ++id) dump.processors.push_back({core(id, kAtom, 0x80000026u), id, std::nullopt});
    const CpuInfo info = cpuprobe::decode::decode(dump);
    ASSERT_EQ(info.core_types.size(), 2u);
    EXPECT_EQ(info.core_types[1].type, "efficiency");
}

TEST(HybridCopies, Leaf7AsTheHighestLeafStillMarksAHybrid) {
    // Without leaf 0x1A its cores are of no type it names: type 0.
    const CpuInfo info = cpuprobe::decode::decode(processor({intel(7), {7, 0, {0, 0, 0, kHybrid}}}));
    ASSERT_EQ(info.core_types.size(), 1u);
    EXPECT_EQ(info.core_types[0].type, "type 0x00");
}

}  // namespace
}  // namespace cpuprobe_test
