// Leaves 0x80000005 and 0x80000006 field by field: each field at its
// documented bits with the neighbouring ones (lines per tag, reserved) set,
// the L1 way counts AMD reserves or gives directly, the smallest L3, an L3
// from 0x80000006 on Zen that 0x8000001D leaves out, which totals the
// package's copies and so says nothing of who shares one, and Centaur's L2.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "decode/decode.h"
#include "expected_caches.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CpuInfo;

// K8 (family 0Fh) without topology extensions, one core.
CpuInfo k8(Registers l1, Registers l2_l3) {
    return cpuprobe::decode::decode(processor(
        {amd(1), {1, 0, {0x00020F12, 0, 0, 0}}, extended(0x80000006u), {0x80000005u, 0, l1}, {0x80000006u, 0, l2_l3}}));
}

TEST(ExtendedLeafFields, L1WaysAreCountedDirectlyExceptTheReservedZero) {
    // 0x80000005 ECX/EDX[23:16]: 01h direct mapped, FFh fully associative,
    // 00h reserved (no count).
    const struct {
        unsigned code;
        std::optional<unsigned> ways;
    } cases[] = {{0x01, 1u}, {0x02, 2u}, {0x00, std::nullopt}, {0xFF, 0u}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const uint32_t field = 0x40000140u | c.code << 16;  // 64 KB, one line per tag, 64-byte lines
        expect_caches(k8({0, 0, field, field}, {}).caches, {{1, D, 64, c.ways, 64u}, {1, I, 64, c.ways, 64u}});
    }
}

TEST(ExtendedLeafFields, NeighbouringBitsAreNotPartOfTheFields) {
    // ECX: 1 MB L2 [31:16], code 8 (16 ways) [15:12], lines per tag Fh
    // [11:8], 64-byte lines. EDX: 6 MB L3 (12 units) [31:18], reserved
    // [17:16] set, code Ah (32 ways), lines per tag Fh, 64-byte lines.
    const CpuInfo info = k8({}, {0, 0, 0x04008F40, 0x0033AF40});
    expect_caches(info.caches, {{2, U, 1024, 16u, 64u}, {3, U, 6144, 32u, 64u}});
    // 0x80000005: 255 KB (every size bit), 2 ways, FFh lines per tag, 64-byte lines.
    expect_caches(k8({0, 0, 0xFF02FF40, 0xFF02FF40}, {}).caches, {{1, D, 255, 2u, 64u}, {1, I, 255, 2u, 64u}});
}

TEST(ExtendedLeafFields, TheSmallestL3IsOneUnitOf512Kb) {
    expect_caches(k8({}, {0, 0, 0, 0x00046040}).caches, {{3, U, 512, 8u, 64u}});
    EXPECT_TRUE(k8({}, {0, 0, 0, 0x00006040}).caches.empty()) << "no units: no L3";
    EXPECT_TRUE(k8({}, {0, 0, 0x00006040, 0}).caches.empty()) << "no size: no L2";
}

TEST(ExtendedLeafFields, IntelsL2FieldSaysNothingOfWhoSharesIt) {
    // Core 2 (family 6) describing its L2 in 0x80000006 alone.
    const auto cpu = processor(
        {intel(1), {1, 0, {0x000006F6, 0, 0, 0}}, extended(0x80000006u), {0x80000006u, 0, {0, 0, 0x10008040, 0}}});
    expect_caches(cpuprobe::decode::decode(cpu).caches, {{2, U, 4096, 16u, 64u, std::nullopt, std::nullopt}});
}

TEST(ExtendedLeafFields, OnIntelPartsAmdsOwnCodesAndQuirksDoNotApply) {
    // 0x80000006 L2 fields of an Intel family 6 model 9 stepping 1 (a
    // Pentium M's signature): codes 3h and 5h are reserved in Intel's table,
    // 6h is 8 ways in both; and 65 KB stays 65 KB, Nehemiah's quirk aside.
    struct Case {
        uint32_t ecx;
        ExpectedCache expected;
    };
    const Case cases[] = {
        {0x00403040, {2, U, 64, std::nullopt, 64u}},
        {0x00405040, {2, U, 64, std::nullopt, 64u}},
        {0x00406040, {2, U, 64, 8u, 64u}},
        {0x00418040, {2, U, 65, 16u, 64u}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ecx);
        const auto cpu = processor(
            {intel(1), {1, 0, {0x00000691, 0, 0, 0}}, extended(0x80000006u), {0x80000006u, 0, {0, 0, c.ecx, 0}}});
        expect_caches(cpuprobe::decode::decode(cpu).caches, {c.expected});
    }
}

TEST(ExtendedLeafFields, CentaursLeaf4GivesMaximaAsIntelsDoes) {
    // Zhaoxin KX-6000 style, one section: leaf 1 and leaf 4 reserve 8 IDs
    // each (8 cores, no SMT); an L2 for 4 IDs is neither one core's nor the
    // package's, and a maximum says nothing of how many share one.
    const auto cpu = processor({leaf0("  Shanghai  ", 4),
                                {1, 0, {0x000107B5, 0x00080800, 0, 1u << 28}},
                                {4, 0, {0x1C000121, 0x01C0003F, 0x0000003F, 0}},
                                {4, 1, {0x1C00C143, 0x03C0003F, 0x000007FF, 0}}});
    const CpuInfo info = cpuprobe::decode::decode(cpu);
    SCOPED_TRACE(describe(info));
    expect_caches(info.caches,
                  {{1, D, 32, 8u, 64u, 1u, std::nullopt}, {2, U, 2048, 16u, 64u, std::nullopt, std::nullopt}});
}

TEST(ExtendedLeafFields, AZenL3FromLeaf80000006IsAPackageTotal) {
    // Zen 2 (family 17h), 16 logical processors in one node, whose
    // 0x8000001D lists only its L1d: the L3 comes from 0x80000006 (16 MB),
    // where AMD gives the total of the package's copies.
    const auto cpu = processor({amd(0xD),
                                {1, 0, {0x00870F10, 0x00100800, 0, 1u << 28}},
                                extended(0x8000001Eu),
                                {0x80000001u, 0, {0, 0, 1u << 22, 0}},
                                {0x80000006u, 0, {0, 0, 0x02006140, 0x00809140}},
                                {0x80000008u, 0, {0x3030, 0, 0x0000400F, 0}},
                                {0x8000001Du, 0, {0x00004121, 0x01C0003F, 0x0000003F, 0}},
                                {0x8000001Eu, 0, {0, 0x0100, 0x0000, 0}}});
    const CpuInfo info = cpuprobe::decode::decode(cpu);
    SCOPED_TRACE(describe(info));
    ASSERT_FALSE(info.caches.empty());
    const auto &l3 = info.caches.back();
    expect_caches({l3}, {{3, U, 16384, std::nullopt, 64u, std::nullopt, std::nullopt}});
}

TEST(ExtendedLeafFields, ACentaurL2IsItsCoresOwn) {
    // VIA Nano (family 6 model 0Fh), one core: 0x80000006 in AMD's layout,
    // and Centaur's family 6 has an L2 per core (Intel's own field says
    // nothing of who shares it).
    const auto cpu = processor(
        {centaur(1), {1, 0, {0x000006F2, 0, 0, 0}}, extended(0x80000006u), {0x80000006u, 0, {0, 0, 0x04008040, 0}}});
    expect_caches(cpuprobe::decode::decode(cpu).caches, {{2, U, 1024, 16u, 64u, 1u, 1u}});
}

}  // namespace
}  // namespace cpuprobe_test
