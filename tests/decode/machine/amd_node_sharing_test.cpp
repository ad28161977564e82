// AMD before Zen: who shares the L3 of a node (a die) and the L1i and L2 of
// a Bulldozer compute unit, on processors made to isolate each branch:
// nodes known from 0x8000001E, one node implied where no MSR holds the count,
// no count where one does, and the package's APIC ID width known or not.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "decode/decode.h"
#include "expected_caches.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CpuInfo;
using cpuprobe::Machine;
using cpuprobe::Placement;

constexpr uint32_t kNodeIdMsr = 1u << 19;    // 0x80000001 ECX: the node count is in an MSR
constexpr uint32_t kTopologyExt = 1u << 22;  // 0x80000001 ECX: leaves 0x8000001D and 0x8000001E

// Caches as 0x80000005/6 give them: 16 KB L1d, 64 KB L1i, 2 MB L2, 8 MB L3.
const Answer kL1{0x80000005u, 0, {0, 0, 0x10040140, 0x40020140}};
const Answer kL2L3{0x80000006u, 0, {0, 0, 0x08008040, 0x0040C040}};

// Family 10h (K10), no topology extensions: `cores` cores a package, each
// leaf saying so, APIC ID field 2 bits wide; `ext1_ecx` is 0x80000001 ECX.
cpuprobe::RecordedCpuid k10(uint32_t apic_id, unsigned cores, uint32_t ext1_ecx) {
    return processor({amd(1),
                      {1, 0, {0x00100F42, apic_id << 24 | cores << 16, 0, kHtt}},
                      extended(0x80000008u),
                      {0x80000001u, 0, {0, 0, ext1_ecx, 0}},
                      kL1,
                      kL2L3,
                      {0x80000008u, 0, {0x3030, 0, 0x2000u | (cores - 1), 0}}});
}

// Family 15h (Bulldozer) with topology extensions, two cores a compute unit,
// `nodes` nodes a package (0x8000001E): leaf 1 counts `leaf1_count` logical
// processors, 0x80000008 `cores` with a 3-bit APIC ID field (8 IDs, nodes of 4).
cpuprobe::RecordedCpuid bulldozer(uint32_t apic_id, unsigned cores, unsigned leaf1_count, unsigned nodes = 2) {
    return processor({amd(0xD),
                      {1, 0, {0x00600F12, apic_id << 24 | leaf1_count << 16, 0, kHtt}},
                      extended(0x8000001Eu),
                      {0x80000001u, 0, {0, 0, kTopologyExt, 0}},
                      kL1,
                      kL2L3,
                      {0x80000008u, 0, {0x3030, 0, 0x3000u | (cores - 1), 0}},
                      {0x8000001Eu, 0, {apic_id, 0x0100u | apic_id >> 1, (nodes - 1) << 8 | apic_id >> 2, 0}}});
}

Machine dump_of(std::vector<cpuprobe::RecordedCpuid> cpus, bool placed = false) {
    Machine dump;
    unsigned n = 0;
    for (auto &cpu : cpus) {
        // Placed live: one package, each processor a core of its own.
        const std::optional<Placement> placement = placed ? std::optional<Placement>(Placement{0, 0, n}) : std::nullopt;
        dump.processors.push_back({std::move(cpu), n++, placement});
    }
    return dump;
}

// Without topology extensions a processor before Zen is one node unless its
// node count lives in an MSR (Magny-Cours: two dies a package), which CPUID
// cannot read: then nothing says how many processors share an L3.
TEST(AmdNodes, BeforeZenOneNodeUnlessTheNodeIdMsrHoldsTheCount) {
    for (const bool node_id_msr : {false, true}) {
        SCOPED_TRACE(node_id_msr ? "NodeId MSR" : "no NodeId MSR");
        std::vector<cpuprobe::RecordedCpuid> cpus;
        for (uint32_t id = 0; id < 4; ++id) cpus.push_back(k10(id, 4, node_id_msr ? kNodeIdMsr : 0));
        const CpuInfo info = cpuprobe::decode::decode(dump_of(cpus));
        SCOPED_TRACE(describe(info));
        EXPECT_EQ(info.packages, 1u);
        const auto l3 = node_id_msr ? shared(3, U, std::nullopt, std::nullopt) : shared(3, U, 4, 1);
        expect_caches(info.caches, {shared(1, D, 1, 4), shared(1, I, 1, 4), shared(2, U, 1, 4), l3});
        // One processor alone says as much of its own package.
        const CpuInfo one = cpuprobe::decode::decode(cpus.front());
        expect_caches({one.caches.back()},
                      {node_id_msr ? shared(3, U, std::nullopt, std::nullopt) : shared(3, U, 4, 1)});
    }
}

// 0x8000001E names two nodes of a package of 6 cores and compute units of
// two; with APIC IDs 0-4 and 6 (one core of each of the last two units
// disabled) the first node has 4 cores and the second 2, and two units one
// core each: the copies of the L3, L1i and L2 differ in sharers, so no one
// count holds, while an estimate from the counts would give one.
TEST(AmdNodes, NodesAndComputeUnitsFromTheApicIds) {
    std::vector<cpuprobe::RecordedCpuid> cpus;
    for (uint32_t id : {0u, 1u, 2u, 3u, 4u, 6u}) cpus.push_back(bulldozer(id, 6, 6));
    const CpuInfo info = cpuprobe::decode::decode(dump_of(cpus));
    SCOPED_TRACE(describe(info));
    EXPECT_EQ(info.packages, 1u);
    EXPECT_EQ(info.cores, 6u);
    const auto kVaries = std::nullopt;
    expect_caches(info.caches,
                  {shared(1, D, 1, 6), shared(1, I, kVaries, 4), shared(2, U, kVaries, 4), shared(3, U, kVaries, 2)});
}

// Leaf 1 (16) and 0x80000008 (8) disagree: the package's APIC ID width is
// unknown, so the IDs tell neither packages nor nodes apart. Live, the
// operating system places the processors; an L3 copy per node is then
// estimated from the package's processors and its two nodes.
TEST(AmdNodes, WithoutThePackageWidthNodesAreEstimated) {
    std::vector<cpuprobe::RecordedCpuid> cpus;
    for (uint32_t id = 0; id < 8; ++id) cpus.push_back(bulldozer(id, 8, 16));
    const CpuInfo dump = cpuprobe::decode::decode(dump_of(cpus));
    SCOPED_TRACE(describe(dump));
    EXPECT_FALSE(dump.packages.has_value());
    expect_caches({dump.caches.back()}, {shared(3, U, std::nullopt, 2)});

    const CpuInfo live = cpuprobe::decode::decode(dump_of(cpus, true));
    SCOPED_TRACE(describe(live));
    EXPECT_EQ(live.packages, 1u);
    expect_caches({live.caches.back()}, {shared(3, U, 4, 2)});
}

// A hypervisor that gives every vCPU APIC ID 0: live, the operating system
// places them two to a core on 4 cores; the IDs tell no copies apart, so
// the compute units' caches (2 cores of 2 threads each) and the nodes' are
// estimated from the counts, not lumped into the one block of IDs they share.
TEST(AmdNodes, RepeatedApicIdsLeaveCopiesToTheEstimate) {
    Machine live;
    for (unsigned i = 0; i < 8; ++i) live.processors.push_back({bulldozer(0, 8, 8), i, Placement{0, 0, i / 2}});
    const CpuInfo info = cpuprobe::decode::decode(live);
    SCOPED_TRACE(describe(info));
    EXPECT_EQ(info.cores, 4u);
    expect_caches(info.caches, {shared(1, D, 2, 4), shared(1, I, 4, 2), shared(2, U, 4, 2), shared(3, U, 4, 2)});

    // One vCPU says its package is one node: its L3 copy is the package,
    // the others' an estimate. Processors that disagree leave it uncounted.
    live.processors[0].cpuid = bulldozer(0, 8, 8, 1);
    const CpuInfo mixed = cpuprobe::decode::decode(live);
    SCOPED_TRACE(describe(mixed));
    expect_caches({mixed.caches.back()}, {shared(3, U, std::nullopt, std::nullopt)});
}

// Jaguar (family 16h) without topology extensions, as a hypervisor may show
// it: its L2 serves every core of the node, here the one node of 4 cores.
TEST(AmdNodes, AJaguarL2ServesItsNode) {
    std::vector<cpuprobe::RecordedCpuid> cpus;
    for (uint32_t id = 0; id < 4; ++id) {
        cpus.push_back(processor({amd(0xD),
                                  {1, 0, {0x00700F01, id << 24 | 4u << 16, 0, kHtt}},
                                  extended(0x80000008u),
                                  {0x80000006u, 0, {0, 0, 0x08008040, 0}},
                                  {0x80000008u, 0, {0x3030, 0, 0x00002003, 0}}}));
    }
    const CpuInfo info = cpuprobe::decode::decode(dump_of(cpus));
    SCOPED_TRACE(describe(info));
    expect_caches(info.caches, {shared(2, U, 4, 1)});
}

// A hypervisor that leaves leaf 1's 8-bit APIC ID field 0 but fills
// 0x8000001E's extended APIC ID: the extended one tells the processors apart.
TEST(AmdNodes, TheExtendedApicIdIsTheOneThatCounts) {
    std::vector<cpuprobe::RecordedCpuid> cpus;
    for (uint32_t id = 0; id < 8; ++id) {
        auto cpu = bulldozer(id, 8, 8);
        Registers leaf1 = cpu.query(1, 0);
        leaf1.ebx &= 0x00FFFFFFu;
        cpu.set(1, 0, leaf1);
        cpus.push_back(cpu);
    }
    const CpuInfo info = cpuprobe::decode::decode(dump_of(cpus));
    SCOPED_TRACE(describe(info));
    EXPECT_EQ(info.packages, 1u);
    EXPECT_EQ(info.cores, 8u);
}

}  // namespace
}  // namespace cpuprobe_test
