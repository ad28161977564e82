// Hybrid parts (leaf 7 EDX bit 15, or AMD's 0x80000026): core types from
// leaf 0x1A or 0x80000026 on every logical processor, each with its cores,
// logical processors and caches. The package lists a cache once when several
// core types see the same copies (the L3), and once per core type when their
// copies differ, even where the caches are alike in shape and in number of
// copies. A core type leaf 0x1A or 0x80000026 does not name is named by its
// number, a processor is hybrid by leaf 7 even when that is its highest leaf,
// and only AMD's parts take their core types from 0x80000026.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "decode/decode.h"
#include "expected_caches.h"
#include "fixtures.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CpuInfo;
using cpuprobe::Machine;
using cpuprobe::RecordedCpuid;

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
    // clang-format off
    expect_core_type(info.core_types[0], {"performance", 8, 16, {}, {
        {1, D, 48, 12, 64, 2, 8}, {1, I, 32, 8, 64, 2, 8}, {2, U, 1280, 10, 64, 2, 8}, {3, U, 30720, 12, 64, 24, 1}}});
    expect_core_type(info.core_types[1], {"efficiency", 8, 8, {}, {
        {1, D, 32, 8, 64, 1, 8}, {1, I, 64, 8, 64, 1, 8}, {2, U, 2048, 16, 64, 4, 2}, {3, U, 30720, 12, 64, 24, 1}}});
    // clang-format on

    // The package: every kind of cache once, the shared L3 once.
    expect_caches(info.caches, {{1, D, 48, 12, 64, 2, 8},
                                {1, D, 32, 8, 64, 1, 8},
                                {1, I, 32, 8, 64, 2, 8},
                                {1, I, 64, 8, 64, 1, 8},
                                {2, U, 1280, 10, 64, 2, 8},
                                {2, U, 2048, 16, 64, 4, 2},
                                {3, U, 30720, 12, 64, 24, 1}});
}

// Each cache names the core types whose processors use its copies: the
// 12900K's L3 both, every other cache its own type's; a core type's own
// entry of the L3 says the same as the package's.
TEST(Hybrid, EachCacheNamesTheCoreTypesItServes) {
    const CpuInfo info =
        cpuprobe::decode::decode(corpus_dump("intel/x86-64/golden-cove/12th-gen-intel-core-i9-12900k"));
    SCOPED_TRACE(describe(info));
    using Types = std::vector<std::string>;
    const Types p{"performance"}, e{"efficiency"}, both{"performance", "efficiency"};
    const Types package[] = {p, e, p, e, p, e, both};
    ASSERT_EQ(info.caches.size(), std::size(package));
    for (std::size_t i = 0; i < info.caches.size(); ++i) EXPECT_EQ(info.caches[i].core_types, package[i]) << i;
    ASSERT_EQ(info.core_types.size(), 2u);
    for (std::size_t t = 0; t < 2; ++t) {
        const auto &own = info.core_types[t].caches;
        ASSERT_EQ(own.size(), 4u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(own[i].core_types, Types{info.core_types[t].type}) << t << i;
        EXPECT_EQ(own[3].core_types, both) << t;
    }
}

// Core Ultra 5 125H (Meteor Lake): its two low-power efficiency cores have
// the efficiency cores' type in leaf 0x1A but sit outside the L3.
TEST(Hybrid, EfficiencyCoresWithoutTheL3AreTheirOwnType) {
    const CpuInfo info = cpuprobe::decode::decode(corpus_dump("intel/x86-64/redwood-cove/intel-core-ultra-5-125h"));
    SCOPED_TRACE(describe(info));
    EXPECT_EQ(info.cores, 14u);
    EXPECT_EQ(info.logical_processors, 18u);
    ASSERT_EQ(info.core_types.size(), 3u);
    const char *const types[] = {"performance", "efficiency", "low-power efficiency"};
    expect_core_type(info.core_types[0], {types[0], 4, 8});
    expect_core_type(info.core_types[1], {types[1], 8, 8});
    // clang-format off
    expect_core_type(info.core_types[2], {types[2], 2, 2, {}, {
        {1, D, 32, 8, 64, 1, 2}, {1, I, 64, 8, 64, 1, 2}, {2, U, 2048, 16, 64, 2, 1}}});
    // clang-format on
    // The L3 serves the 16 other logical processors, and says which they are.
    expect_caches({info.caches.back()}, {{3, U, 18432, 12, 64, 16, 1}});
    EXPECT_EQ(info.caches.back().core_types, (std::vector<std::string>{types[0], types[1]}));

    // The low-power cores listed first: the types keep their order.
    Machine reversed = corpus_dump("intel/x86-64/redwood-cove/intel-core-ultra-5-125h");
    std::reverse(reversed.processors.begin(), reversed.processors.end());
    const CpuInfo backwards = cpuprobe::decode::decode(reversed);
    ASSERT_EQ(backwards.core_types.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) expect_core_type(backwards.core_types[i], {types[i]});
}

TEST(Hybrid, ADumpOfThePerformanceCoresAloneIsAMachineWithoutItsEfficiencyCores) {
    // Core i7-1365U: leaf 0xB declares the 12 logical processors of 2
    // performance and 8 efficiency cores as shipped; the dump holds the
    // performance cores' 4 threads (APIC IDs 0, 1, 8, 9), each core whole.
    // That is what the part gives with its efficiency cores switched off, so
    // the APIC IDs count the machine the dump shows.
    const CpuInfo info = cpuprobe::decode::decode(corpus_dump("intel/x86-64/raptor-cove/13th-gen-intel-core-i7-1365u"));
    SCOPED_TRACE(describe(info));
    EXPECT_EQ(info.topology_basis, cpuprobe::TopologyBasis::apic_ids);
    EXPECT_EQ(info.packages, 1u);
    EXPECT_EQ(info.cores, 2u);
    EXPECT_EQ(info.logical_processors, 4u);
    ASSERT_EQ(info.core_types.size(), 1u);
    expect_core_type(info.core_types[0], {"performance", 2, 4, cpuprobe::TopologyBasis::apic_ids});
}

// Ryzen AI 9 HX 370-like (Strix Point), made from AMD's documented layouts:
// 4 Zen 5 cores (APIC IDs 0-7) whose 8 threads share a 16 MB L3, and 8 Zen 5c
// cores (IDs 16-31) whose 16 share an 8 MB one. 0x80000026 subleaf 0 sets
// the heterogeneous bit and gives the core type in EBX[31:28]; leaf 7 has
// no hybrid bit.
RecordedCpuid strix_point(uint32_t apic) {
    const bool compact = apic >= 16;                                              // a Zen 5c core
    const Registers l3 = compact ? Registers{0x0003C163, 0x03C0003F, 0x1FFF, 1}   // 8 MB 16-way, 16 share it
                                 : Registers{0x0001C163, 0x03C0003F, 0x3FFF, 1};  // 16 MB 16-way, 8 share it
    return processor({amd(0x10),
                      {1, 0, {0x00B20F40, apic << 24 | 24u << 16, 0, 1u << 28}},
                      {0xB, 0, {1, 2, 0x100, apic}},
                      {0xB, 1, {5, 24, 0x201, apic}},
                      extended(0x80000026u),
                      {0x80000001u, 0, {0, 0, 1u << 22, 0}},
                      {0x8000001Du, 0, {0x00004121, 0x02C0003F, 0x3F, 0}},   // L1d 48 KB 12-way, 2 share it
                      {0x8000001Du, 1, {0x00004122, 0x01C0003F, 0x3F, 0}},   // L1i 32 KB 8-way
                      {0x8000001Du, 2, {0x00004143, 0x03C0003F, 0x3FF, 2}},  // L2 1 MB 16-way
                      {0x8000001Du, 3, l3},
                      {0x8000001Eu, 0, {apic, 0x100 | apic >> 1, 0, 0}},
                      {0x80000026u, 0, {0x60000001, (compact ? 1u : 0u) << 28 | 2, 0x100, apic}},
                      {0x80000026u, 1, {0xC0000004, compact ? 16u : 8u, 0x201, apic}},
                      {0x80000026u, 2, {0x40000005, 24, 0x302, apic}},
                      {0x80000026u, 3, {0x00000005, 24, 0x403, apic}}});
}

TEST(Hybrid, AmdCoreTypesComeFrom80000026) {
    Machine machine;
    for (uint32_t apic = 0; apic < 32; ++apic) {
        if (apic < 8 || apic >= 16)
            machine.processors.push_back({strix_point(apic), unsigned(machine.processors.size()), {}});
    }
    const CpuInfo info = cpuprobe::decode::decode(machine);
    SCOPED_TRACE(describe(info));
    EXPECT_EQ(info.topology_basis, cpuprobe::TopologyBasis::apic_ids);
    EXPECT_EQ(info.packages, 1u);
    EXPECT_EQ(info.cores, 12u);
    EXPECT_EQ(info.logical_processors, 24u);
    ASSERT_EQ(info.core_types.size(), 2u);
    // clang-format off
    expect_core_type(info.core_types[0], {"performance", 4, 8, {}, {
        {1, D, 48, 12, 64, 2, 4}, {1, I, 32, 8, 64, 2, 4}, {2, U, 1024, 16, 64, 2, 4}, {3, U, 16384, 16, 64, 8, 1}}});
    expect_core_type(info.core_types[1], {"efficiency", 8, 16, {}, {
        {1, D, 48, 12, 64, 2, 8}, {1, I, 32, 8, 64, 2, 8}, {2, U, 1024, 16, 64, 2, 8}, {3, U, 8192, 16, 64, 16, 1}}});
    // clang-format on

    // One section: the kind it belongs to, but no count of either kind.
    machine.processors.resize(1);
    const CpuInfo one = cpuprobe::decode::decode(machine);
    SCOPED_TRACE(describe(one));
    EXPECT_EQ(one.logical_processors, 24u);  // leaf 0xB, which AMD documents as a count
    ASSERT_EQ(one.core_types.size(), 1u);
    expect_core_type(one.core_types[0], {"performance", std::nullopt, {}, std::nullopt});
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

// A dump of one processor of each type does not show whether the two see the
// same L3: each type's L3 stays its own entry, naming its own type alone,
// and only the caches whose copies are known to be one name both.
TEST(HybridCopies, ACacheWhoseCopiesAreUnknownNamesOnlyTheTypeThatReportsIt) {
    Machine dump;
    for (uint32_t id : {0u, 2u}) dump.processors.push_back({core(id), id, std::nullopt});
    const CpuInfo info = cpuprobe::decode::decode(dump);
    SCOPED_TRACE(describe(info));
    ASSERT_EQ(info.core_types.size(), 2u);
    std::vector<std::pair<unsigned, std::vector<std::string>>> served;
    for (const cpuprobe::Cache &c : info.caches) served.push_back({c.level, c.core_types});
    const std::vector<std::string> p{"performance"}, e{"efficiency"};
    EXPECT_EQ(served, (decltype(served){{1, p}, {1, e}, {2, p}, {2, e}, {3, p}, {3, e}}));
    for (const auto &type : info.core_types) {
        for (const cpuprobe::Cache &c : type.caches) EXPECT_EQ(c.core_types, std::vector<std::string>{type.type});
    }
}

TEST(HybridCopies, AnUnknownCoreTypeIsNamedByItsNumber) {
    Machine dump;
    for (uint32_t id = 0; id < 4; ++id) dump.processors.push_back({core(id, 0x10), id, std::nullopt});
    const CpuInfo info = cpuprobe::decode::decode(dump);
    ASSERT_EQ(info.core_types.size(), 2u);
    expect_core_type(info.core_types[0], {"performance"});
    expect_core_type(info.core_types[1], {"type 0x10"});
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
    expect_core_type(info.core_types[1], {"low-power efficiency"});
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
    expect_core_type(info.core_types[1], {"efficiency", {}, {}, {}, {{1, D}, {2, U, 2048}, {3, U}}});
    expect_core_type(info.core_types[2], {"efficiency", {}, {}, {}, {{1, D}, {2, U, 4096}, {3, U}}});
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
    expect_core_type(info.core_types[0], {"performance"});
    expect_core_type(info.core_types[1], {"AMD type 2"});
}

TEST(HybridCopies, AnIntelPartKeepsLeaf1ACoreTypesWhateverItsExtendedRange) {
    // 0x80000026 within the range but unanswered: on Intel it is no leaf.
    Machine dump;
    for (uint32_t id = 0; id < 4; ++id) dump.processors.push_back({core(id, kAtom, 0x80000026u), id, std::nullopt});
    const CpuInfo info = cpuprobe::decode::decode(dump);
    ASSERT_EQ(info.core_types.size(), 2u);
    expect_core_type(info.core_types[1], {"efficiency"});
}

TEST(HybridCopies, Leaf7AsTheHighestLeafStillMarksAHybrid) {
    // Without leaf 0x1A its cores are of no type it names: type 0.
    const CpuInfo info = cpuprobe::decode::decode(processor({intel(7), {7, 0, {0, 0, 0, kHybrid}}}));
    ASSERT_EQ(info.core_types.size(), 1u);
    expect_core_type(info.core_types[0], {"type 0x00"});
}

}  // namespace
}  // namespace cpuprobe_test
