// The L3 of AMD's parts before Zen is the node's (the die's), and some
// packages hold two nodes whose cores need not fill a power-of-two block of
// APIC IDs. Magny-Cours (family 10h model 9, the socket G34 Opteron 6100)
// is two dies that CPUID does not count: its 0x80000006 L3 is the two
// nodes' total, size and ways (Linux halves both), and its IDs run node by
// node. Its NodeId bit says only that an MSR holds the node count, which
// single-die parts (Callisto) set too. The Opteron 6300's 0x8000001D L3 is
// shared by a node's 6 cores, which 0x8000001E numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "decode/decode.h"
#include "expected_caches.h"
#include "made_machines.h"

namespace {

using namespace cpuprobe_test;

constexpr uint32_t kNodeIdMsr = 1u << 19;      // 0x80000001 ECX
constexpr uint32_t kK10Features = 0x000037ff;  // 0x80000001 ECX of a Phenom II, NodeId bit aside

// Family 10h without topology extensions: `cores` a package, APIC ID field
// 4 bits wide; `ext1` is 0x80000001 (EAX, EBX with the package type, ECX),
// `l3` 0x80000006 EDX.
std::vector<Answer> k10(unsigned id, uint32_t signature, unsigned cores, Registers ext1, uint32_t l3) {
    return {amd(5),
            leaf1(signature, id, cores << 16 | 0x0800, 0x00802009, 0x178bfbff),
            extended(0x8000001Bu),
            {0x80000001u, 0, ext1},
            {0x80000006u, 0, {0, 0, 0x02008140, l3}},
            {0x80000008u, 0, {0x3030, 0, 0x4000u | (cores - 1), 0}}};
}

// Magny-Cours: G34 (PkgType 3 in 0x80000001 EBX[31:28]), model 9; 0x80000006
// gives 10 MB, 96-way: two nodes' 5 MB, 48-way.
std::vector<Answer> magny_cours(unsigned id, unsigned cores, uint32_t ext1_ecx) {
    return k10(id, 0x00100f91, cores, {0x00100f91, 0x30000000, ext1_ecx, 0}, 0x0050d140);
}

// Callisto (Phenom II X2, AM3), one die with the NodeId bit set: 6 MB, 48-way.
std::vector<Answer> callisto(unsigned id) {
    return k10(id, 0x00100f42, 2, {0x00100f42, 0x10000000, kK10Features | kNodeIdMsr, 0}, 0x0030b040);
}

// Piledriver Opteron 6348: 12 cores in two nodes of 3 compute units.
// `whole`: 0x8000001D lists every cache; else only its subleaf 0, as some
// dumps hold it, and the L3 is 0x80000006's (12 MB, 128-way in all).
std::vector<Answer> opteron_6348(unsigned id, bool whole) {
    std::vector<Answer> a = {amd(0xD),
                             leaf1(0x00600f20, id, 0x0c0800, 0, 0x178bfbff),
                             extended(0x8000001Eu),
                             {0x80000001u, 0, {0x00600f20, 0x30000000, 1u << 22, 0}},  // topology extensions
                             {0x80000006u, 0, {0, 0, 0x08008140, 0x0060e140}},
                             {0x80000008u, 0, {0x3030, 0, 0x500b, 0}},
                             {0x8000001Du, 0, {0x00000121, 0x00c0003f, 0x3f, 0}},
                             {0x8000001Eu, 0, {id, 0x100 | id / 2, 0x100 | id / 6, 0}}};
    if (whole) {
        a.push_back({0x8000001Du, 1, {0x00004122, 0x0040003f, 0x1ff, 0}});  // L1i, a compute unit's
        a.push_back({0x8000001Du, 2, {0x00004143, 0x03c0003f, 0x7ff, 1}});  // L2, a compute unit's
        a.push_back({0x8000001Du, 3, {0x00014163, 0x0bc0003f, 0x7ff, 1}});  // L3, 6 cores': 6 MB, 48-way
        a.push_back({0x8000001Du, 4, {}});
    }
    return a;
}

struct Case {
    const char *what;
    unsigned processors;
    std::function<std::vector<Answer>(unsigned)> answers;
    ExpectedCache l3;
};

TEST(AmdNodeL3, EachNodesL3IsCountedByTheNodesCores) {
    const Case cases[] = {
        {"Magny-Cours, 12 cores, NodeId bit set",
         12,
         [](unsigned id) { return magny_cours(id, 12, kK10Features | kNodeIdMsr); },
         {3, U, 5 * 1024, 48u, 64u, 6u, 2u}},
        {"Magny-Cours, 12 cores, NodeId bit clear",
         12,
         [](unsigned id) { return magny_cours(id, 12, kK10Features); },
         {3, U, 5 * 1024, 48u, 64u, 6u, 2u}},
        {"Magny-Cours, 8 cores",
         8,
         [](unsigned id) { return magny_cours(id, 8, kK10Features | kNodeIdMsr); },
         {3, U, 5 * 1024, 48u, 64u, 4u, 2u}},
        {"Callisto: one die, NodeId bit set", 2, callisto, {3, U, 6 * 1024, 48u, 64u, 2u, 1u}},
        {"Opteron 6348, 0x8000001D whole",
         12,
         [](unsigned id) { return opteron_6348(id, true); },
         {3, U, 6 * 1024, 48u, 64u, 6u, 2u}},
        {"Opteron 6348, 0x8000001D cut: 0x80000006 halved",
         12,
         [](unsigned id) { return opteron_6348(id, false); },
         {3, U, 6 * 1024, 64u, 64u, 6u, 2u}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const cpuprobe::CpuInfo info = decoded(machine_of(c.processors, c.answers));
        SCOPED_TRACE(describe(info));
        EXPECT_EQ(info.packages, 1u);
        const auto l3 =
            std::find_if(info.caches.begin(), info.caches.end(), [](const auto &k) { return k.level == 3; });
        ASSERT_NE(l3, info.caches.end());
        expect_caches({*l3}, {c.l3});
    }
}

// One processor of a Magny-Cours alone: no APIC IDs to place its node, but
// each node's L3 is still one of two, shared by half the package.
TEST(AmdNodeL3, OneProcessorOfTwoNodesEstimatesItsNodesShare) {
    const cpuprobe::CpuInfo info =
        decoded(machine_of(1, [](unsigned) { return magny_cours(0, 12, kK10Features | kNodeIdMsr); }));
    SCOPED_TRACE(describe(info));
    expect_caches({info.caches.back()}, {{3, U, 5 * 1024, 48u, 64u, 6u, 2u}});
}

}  // namespace
