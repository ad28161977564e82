// What one processor's leaves say of its core and package, at the edges of
// their fields and of the leaves a processor may lack: reserved bits beside
// the fields, AMD without 0x80000008, leaf 0x1F reported but empty, leaf
// 0xB without an SMT level or with one of shift 0, and the legacy fields of
// a dual core without Hyper-Threading.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "decode/decode.h"
#include "expected_caches.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CacheType;
using cpuprobe::CpuInfo;
using cpuprobe::Machine;
using cpuprobe::Placement;
using cpuprobe::TopologyBasis;

constexpr auto kUnknown = std::nullopt;

// A processor recorded twice with one APIC ID, as some hypervisors' vCPUs
// are: the APIC IDs place nothing, so what the counts say comes from the
// processor's own fields, exact or not.
CpuInfo twice(const cpuprobe::RecordedCpuid &cpu) {
    Machine dump;
    for (unsigned n = 0; n < 2; ++n) dump.processors.push_back({cpu, n, std::nullopt});
    const CpuInfo info = cpuprobe::decode::decode(dump);
    EXPECT_FALSE(info.packages.has_value());
    return info;
}

TEST(TopologyFields, ReservedBitsOfTheSignatureAreNotPartOfIt) {
    // Leaf 1 EAX with its reserved bits 31:28 and 15:14 set: family 0Fh +
    // 06h, model 1, stepping 2.
    const CpuInfo info = cpuprobe::decode::decode(processor({amd(1), {1, 0, {0xF060CF12, 0, 0, 0}}}));
    EXPECT_EQ(info.family, 0x15u);
    EXPECT_EQ(info.model, 0x01u);
    EXPECT_EQ(info.stepping, 0x2u);
}

TEST(TopologyFields, ReservedBitsBesideTheAmdCoreCountAreNotPartOfIt) {
    // 0x80000008 ECX: APIC ID width 2 [15:12], reserved [11:8] set, NC 3 [7:0].
    const CpuInfo info = cpuprobe::decode::decode(processor({amd(1),
                                                             {1, 0, {0x00100F42, 0x00040800, 0, kHtt}},
                                                             extended(0x80000008u),
                                                             {0x80000008u, 0, {0x3030, 0, 0x00002F03, 0}}}));
    EXPECT_EQ(info.logical_processors, 4u);
    EXPECT_EQ(info.cores, 4u);
}

TEST(TopologyFields, AnAmdProcessorWithout80000008CountsFromLeaf1) {
    // Athlon XP (family 6): extended leaves to 0x80000006, no HTT: one core.
    const CpuInfo info = twice(processor({amd(1), {1, 0, {0x000006A0, 0, 0, 0}}, extended(0x80000006u)}));
    EXPECT_EQ(info.logical_processors, 1u);
    EXPECT_EQ(info.cores, 1u);
}

TEST(TopologyFields, ReservedBitsBesideTheAmdApicIdWidthAreNotPartOfIt) {
    // Two K10 packages of 4 cores (APIC IDs 0-3, 4-7): 0x80000008 ECX has
    // PerfTscSize [17:16] set beside the 2-bit APIC ID width [15:12].
    Machine dump;
    for (uint32_t id = 0; id < 8; ++id) {
        dump.processors.push_back({processor({amd(1),
                                              {1, 0, {0x00100F42, id << 24 | 4u << 16, 0, kHtt}},
                                              extended(0x80000008u),
                                              {0x80000008u, 0, {0x3030, 0, 0x00032003, 0}}}),
                                   id, std::nullopt});
    }
    const CpuInfo info = cpuprobe::decode::decode(dump);
    EXPECT_EQ(info.packages, 2u);
    EXPECT_EQ(info.cores, 4u);
}

// An Intel processor whose leaf 0xB reports `levels`, and leaf 4's L1d for
// one logical processor (a core's own) and L2 for two.
cpuprobe::RecordedCpuid with_levels(uint32_t max_leaf, uint32_t apic_id, std::initializer_list<Registers> levels) {
    auto cpu = processor({intel(max_leaf),
                          {1, 0, {0x000506E3, 0x00100800, 0, kHtt}},
                          {4, 0, {0x00000121, 0x01C0003F, 0x0000003F, 0}},
                          {4, 1, {0x00004143, 0x03C0003F, 0x000003FF, 0}}});
    uint32_t sub = 0;
    for (Registers r : levels) {
        r.edx = apic_id;
        cpu.set(0xB, sub++, r);
    }
    return cpu;
}

TEST(TopologyFields, AnEmptyLeaf1FLeavesLeafBInCharge) {
    // Leaf 0x1F within the maximum but all zeros, as some hypervisors give
    // it; leaf 0xB: 2 threads a core, 8 logical processors a package.
    const CpuInfo info = cpuprobe::decode::decode(with_levels(0x1F, 0, {{1, 2, 0x0100, 0}, {3, 8, 0x0201, 0}}));
    EXPECT_EQ(info.logical_processors, 8u);
    EXPECT_EQ(info.cores, 4u);
}

TEST(TopologyFields, AnSmtLevelOfShiftZeroIsOneThreadACore) {
    // Silvermont: the SMT level has shift 0 and one thread.
    const CpuInfo info = cpuprobe::decode::decode(with_levels(0xB, 0, {{0, 1, 0x0100, 0}, {2, 4, 0x0201, 0}}));
    EXPECT_EQ(info.logical_processors, 4u);
    EXPECT_EQ(info.cores, 4u);
}

TEST(TopologyFields, WithoutAnSmtLevelAnL1ForOneIdIsStillOneCoresOwn) {
    // A hypervisor's leaf 0xB whose only level is the core level (shift 2,
    // 4 logical processors): the width of a core's field is unknown, so the
    // APIC IDs structure nothing (which two share an L2 stays unknown), but
    // an L1 for one ID serves one core.
    Machine live;
    for (uint32_t id = 0; id < 4; ++id) {
        live.processors.push_back({with_levels(0xB, id, {{2, 4, 0x0201, 0}}), id, Placement{0, 0, id}});
    }
    const CpuInfo info = cpuprobe::decode::decode(live);
    SCOPED_TRACE(describe(info));
    EXPECT_EQ(info.cores, 4u);
    expect_caches(info.caches, {shared(1, D, 1, 4), shared(2, U, kUnknown, kUnknown)});
    // One processor alone: its package's count, but no core count.
    const CpuInfo one = cpuprobe::decode::decode(live.processors.front().cpuid);
    EXPECT_EQ(one.logical_processors, 4u);
    EXPECT_FALSE(one.cores.has_value());
}

TEST(TopologyFields, ALeafBWhoseFirstLevelHasNoTypeIsNoTopology) {
    // EBX names processors but ECX no level: the legacy fields count, here
    // one logical processor (no HTT).
    const CpuInfo info =
        cpuprobe::decode::decode(processor({intel(0xB), {1, 0, {0x000506E3, 0, 0, 0}}, {0xB, 0, {1, 2, 0x0000, 0}}}));
    EXPECT_EQ(info.logical_processors, 1u);
    EXPECT_EQ(info.cores, 1u);
}

TEST(TopologyFields, WithoutHyperThreadingAProcessorIsOneOfItsPackage) {
    // Pentium III: no HTT, no leaf 4 or 0xB; a Pentium 4 with HTT but one
    // ID in its package (Hyper-Threading off).
    for (const Registers leaf1 : {Registers{0x00000673, 0, 0, 0}, Registers{0x00000F29, 0x00010800, 0, kHtt}}) {
        const CpuInfo info = twice(processor({intel(3), {1, 0, leaf1}}));
        EXPECT_EQ(info.logical_processors, 1u) << std::hex << leaf1.eax;
        EXPECT_EQ(info.cores, 1u) << std::hex << leaf1.eax;
    }
}

TEST(TopologyFields, ReservedBitsBesideTheLevelFieldsAreNotPartOfThem) {
    // Leaf 0xB EAX[31:5] and EBX[31:16] set beside shifts 1 and 3, counts 2 and 8.
    const CpuInfo info = cpuprobe::decode::decode(
        with_levels(0xB, 0, {{0xFFFFFFE1, 0xFFFF0002, 0x0100, 0}, {0xFFFFFFE3, 0xFFFF0008, 0x0201, 0}}));
    EXPECT_EQ(info.logical_processors, 8u);
    EXPECT_EQ(info.cores, 4u);
}

TEST(TopologyFields, LevelsNoProcessorCanHaveAreNoTopology) {
    // A level of no processors, and a shift smaller than the level's below:
    // the legacy fields count (no HTT: one logical processor).
    for (const Registers core_level : {Registers{3, 0, 0x0201, 0}, Registers{0, 8, 0x0201, 0}}) {
        const CpuInfo info = cpuprobe::decode::decode(
            processor({intel(0xB), {1, 0, {0x000506E3, 0, 0, 0}}, {0xB, 0, {1, 2, 0x0100, 0}}, {0xB, 1, core_level}}));
        EXPECT_EQ(info.logical_processors, 1u) << core_level.eax << " " << core_level.ebx;
    }
}

TEST(TopologyFields, Leaf1FComesFirstWhereItIsReported) {
    // A hypervisor whose leaves disagree: 0x1F, the highest leaf, has one
    // level of 16 logical processors; 0xB says 8.
    const CpuInfo info = cpuprobe::decode::decode(processor({intel(0x1F),
                                                             {1, 0, {0x000906A3, 0, 0, 0}},
                                                             {0xB, 0, {1, 2, 0x0100, 0}},
                                                             {0xB, 1, {3, 8, 0x0201, 0}},
                                                             {0x1F, 0, {4, 16, 0x0201, 0}}}));
    EXPECT_EQ(info.logical_processors, 16u);
}

TEST(TopologyFields, ALevelListThatNeverEndsIsReadEightDeep) {
    // Level n has shift n + 1 and 2^(n+1) logical processors, without end.
    struct Endless final : cpuprobe::CpuidSource {
        Registers query(uint32_t leaf, uint32_t subleaf) const override {
            if (leaf == 0) return intel(0xB).r;
            if (leaf != 0xB) return {};
            return {subleaf + 1, 2u << subleaf, (subleaf == 0 ? 0x0100u : 0x0200u) | subleaf, 0};
        }
    } endless;
    EXPECT_EQ(cpuprobe::decode::decode(endless).logical_processors, 256u);
}

TEST(TopologyFields, ReservedBitsBesideTheComputeUnitAndNodeCountsAreNotPartOfThem) {
    // Bulldozer, 8 cores: 0x8000001E EBX[15:8] is the compute unit's cores
    // less one (2 cores) and ECX[10:8] the package's nodes less one (2), each
    // with the reserved bits above it set; one processor alone estimates its
    // L1i's and L3's sharers from them.
    const auto cpu = processor({amd(0xD),
                                {1, 0, {0x00600F12, 0x00080800, 0, kHtt}},
                                extended(0x8000001Eu),
                                {0x80000001u, 0, {0, 0, 1u << 22, 0}},
                                {0x80000005u, 0, {0, 0, 0x10040140, 0x40020140}},
                                {0x80000006u, 0, {0, 0, 0, 0x0040C040}},
                                {0x80000008u, 0, {0x3030, 0, 0x00003007, 0}},
                                {0x8000001Eu, 0, {0, 0xFFFF0100u, 0xFFFFF900u, 0}}});
    const CpuInfo info = cpuprobe::decode::decode(cpu);
    SCOPED_TRACE(describe(info));
    expect_caches(info.caches, {shared(1, D, 1, 8), shared(1, CacheType::instruction, 2, 4), shared(3, U, 4, 2)});
}

TEST(TopologyFields, LegacyFieldsOfSingleThreadPackages) {
    // Two Pentium III packages (APIC IDs 0 and 1): a package field of no
    // bits, so each ID is a package.
    Machine dual;
    for (uint32_t id = 0; id < 2; ++id) {
        dual.processors.push_back({processor({intel(3), {1, 0, {0x00000683, id << 24, 0, 0}}}), id, std::nullopt});
    }
    EXPECT_EQ(cpuprobe::decode::decode(dual).packages, 2u);
    // Pentium 4 with Hyper-Threading, no leaf 4: two logical processors at
    // most, in one core (a package without leaf 4 has one).
    const CpuInfo p4 = cpuprobe::decode::decode(processor({intel(2), {1, 0, {0x00000F29, 0x00020800, 0, kHtt}}}));
    EXPECT_EQ(p4.cores, 1u);
    EXPECT_EQ(p4.logical_processors, 2u);
    EXPECT_EQ(p4.topology_basis, TopologyBasis::maximum);
}

TEST(TopologyFields, WithoutLeaf1NothingIsCounted) {
    const CpuInfo info = cpuprobe::decode::decode(processor({intel(0)}));
    EXPECT_FALSE(info.logical_processors.has_value());
    EXPECT_FALSE(info.cores.has_value());
}

TEST(TopologyFields, LegacyFieldsOfADualCoreWithoutHyperThreading) {
    // Core 2 Duo, one section: leaf 1 and leaf 4 reserve 2 IDs for the
    // package and 2 for its cores, so a core has one thread (its L1 is its
    // own); the counts are those maxima, said to be maxima.
    const CpuInfo info = cpuprobe::decode::decode(processor({intel(4),
                                                             {1, 0, {0x000006FB, 0x00020800, 0, kHtt}},
                                                             {4, 0, {0x04000121, 0x01C0003F, 0x0000003F, 0}},
                                                             {4, 1, {0x04004143, 0x03C0003F, 0x00000FFF, 0}}}));
    SCOPED_TRACE(describe(info));
    EXPECT_EQ(info.cores, 2u);
    EXPECT_EQ(info.logical_processors, 2u);
    EXPECT_EQ(info.topology_basis, TopologyBasis::maximum);
    expect_caches(info.caches, {shared(1, D, 1, kUnknown), shared(2, U, kUnknown, 1)});
}

}  // namespace
}  // namespace cpuprobe_test
