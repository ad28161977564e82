// Each cache source the vendors document, decoded alone and in the vendor's
// order of precedence, on processors made leaf by leaf. Leaf 4's list of
// caches ends with its first empty subleaf; a subleaf of a reserved type
// names nothing but does not end it; one that never ends is read no further
// than 32 subleaves, so a cache named only beyond them is not taken.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "decode/decode.h"
#include "expected_caches.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CacheType;
using cpuprobe::CpuInfo;

// An Intel processor of the given signature describing its caches in leaf 2 only.
CpuInfo leaf2(uint32_t signature, Registers descriptors) {
    return cpuprobe::decode::decode(processor({intel(2), {1, 0, {signature, 0, 0, 0}}, {2, 0, descriptors}}));
}

TEST(Leaf2, DescriptorsNameCachesAndNothingElse) {
    // Pentium III (Katmai): 08h L1i 16K 4-way 32B, 0Ch L1d 16K 4-way 32B,
    // 43h L2 512K 4-way 32B; 01h-04h are TLBs.
    expect_caches(leaf2(0x673, {0x03020101, 0, 0, 0x0C040843}).caches,
                  {{1, D, 16, 4, 32}, {1, I, 16, 4, 32}, {2, U, 512, 4, 32}});
    // Pentium 4: 66h L1d 8K 4-way 64B, 7Ah L2 256K 8-way 64B; 70h is the
    // trace cache (micro-ops, not bytes), 50h and 5Bh TLBs.
    expect_caches(leaf2(0xF12, {0x665B5001, 0, 0, 0x007A7000}).caches, {{1, D, 8, 4, 64}, {2, U, 256, 8, 64}});
    // 40h (no L2, or no L3) and FFh (see leaf 4) describe nothing themselves.
    expect_caches(leaf2(0x695, {0x00FF4001, 0, 0, 0x2C043040}).caches, {{1, D, 32, 8, 64}, {1, I, 32, 8, 64}});
}

TEST(Leaf2, DescriptorsInARegisterMarkedInvalidAreIgnored) {
    // Bit 31 set: EBX holds no descriptors, whatever its bytes say (2Ch).
    expect_caches(leaf2(0x6F6, {0x00000001, 0x8000002C, 0, 0x00000030}).caches, {{1, I, 32, 8, 64}});
}

TEST(Leaf2, Descriptor49hIsAnL3OnlyOnTheXeonMp) {
    expect_caches(leaf2(0xF64, {0x00000001, 0, 0, 0x49}).caches, {{3, U, 4096, 16, 64}});  // family 0Fh model 06h
    expect_caches(leaf2(0x6F6, {0x00000001, 0, 0, 0x49}).caches, {{2, U, 4096, 16, 64}});  // Core 2
}

// An AMD processor without topology extensions, its L2 in 0x80000006 ECX.
CpuInfo amd_l2(uint32_t ecx) {
    return cpuprobe::decode::decode(
        processor({amd(1), {1, 0, {0x00020F12, 0, 0, 0}}, extended(0x80000006u), {0x80000006u, 0, {0, 0, ecx, 0}}}));
}

TEST(AmdLeaves, L2AssociativityCodes) {
    // clang-format off
    const struct {
        unsigned code;
        std::optional<unsigned> ways;
    } cases[] = {{0x1, 1},   {0x2, 2},   {0x4, 4},  {0x6, 8},          {0x8, 16},
                 {0xA, 32},  {0xB, 48},  {0xC, 64}, {0xD, 96},         {0xE, 128},
                 {0xF, 0u},  // fully associative
                 {0x9, std::nullopt},  // "see 0x8000001D"
                 {0x7, std::nullopt}};  // reserved
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        expect_caches(amd_l2(0x02000040 | c.code << 12).caches, {{2, U, 512, c.ways, 64}});
    }
    // Code 0: the L2 is disabled.
    EXPECT_TRUE(amd_l2(0x02000040).caches.empty());
}

TEST(AmdLeaves, L1FieldsCountWaysDirectly) {
    // K7: 64K 2-way L1s; FFh would be fully associative.
    const auto cpu = processor({amd(1), {1, 0, {0x00000612, 0, 0, 0}}, extended(0x80000005u),
                                {0x80000005u, 0, {0, 0, 0x40020140, 0x40FF0140}}});
    expect_caches(cpuprobe::decode::decode(cpu).caches, {{1, D, 64, 2, 64}, {1, I, 64, 0u, 64}});
}

TEST(AmdLeaves, EightyFiveAndEightySixFillWhat8000001DLeavesOut) {
    // A dump with only 0x8000001D's first subleaf (an L1d that, to tell the
    // sources apart, differs from 0x80000005's): the L1d comes from
    // 0x8000001D, the rest from 0x80000005/6.
    const auto cpu = processor({amd(0xD),
                                {1, 0, {0x00600F20, 0x00080800, 0, 1u << 28}},
                                extended(0x8000001Eu),
                                {0x80000001u, 0, {0, 0, 1u << 22, 0}},
                                {0x80000005u, 0, {0, 0, 0x10040140, 0x40020140}},
                                {0x80000006u, 0, {0, 0, 0x08008140, 0x0040C140}},
                                {0x8000001Du, 0, {0x00000121, 0x01C0003F, 0x0000003F, 0}}});
    expect_caches(cpuprobe::decode::decode(cpu).caches,
                  {{1, D, 32, 8, 64}, {1, I, 64, 2, 64}, {2, U, 2048, 16, 64}, {3, U, 8192, 64, 64}});
}

TEST(AmdLeaves, IntelDefinesOnlyTheL2Field) {
    // 0x80000005 is reserved on Intel and the L3 field of 0x80000006 AMD's.
    const auto cpu = processor({intel(1), {1, 0, {0x000006F6, 0, 0, 0}}, extended(0x80000006u),
                                {0x80000005u, 0, {0, 0, 0x40020140, 0x40020140}},
                                {0x80000006u, 0, {0, 0, 0x02008040, 0x0040C140}}});
    expect_caches(cpuprobe::decode::decode(cpu).caches, {{2, U, 512, 16, 64}});
}

TEST(CentaurLeaves, TheC3KeepsItsL2InTheL1Layout) {
    // clang-format off
    const struct {
        const char *name;
        uint32_t signature, l2_ecx;
        ExpectedCache l2;
    } cases[] = {
        {"Samuel 2 (model 7)", 0x673, 0x40040120, {2, U, 64, 4, 32}},
        {"Ezra (model 8)", 0x689, 0x40040120, {2, U, 64, 4, 32}},
        {"Nehemiah (model 9): AMD's layout", 0x693, 0x00408120, {2, U, 64, 16, 32}},
        {"Nehemiah stepping 1: 65 KB is 64", 0x691, 0x00418120, {2, U, 64, 16, 32}},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto cpu = processor(
            {centaur(1), {1, 0, {c.signature, 0, 0, 0}}, extended(0x80000006u), {0x80000006u, 0, {0, 0, c.l2_ecx, 0}}});
        expect_caches(cpuprobe::decode::decode(cpu).caches, {c.l2});
    }
}

TEST(UnknownVendor, LeafTwoAndTheSharedL2FieldDescribeItsCaches) {
    // ARM machines' x86 emulation ("Virtual CPU "): leaf 2 names 09h (L1i
    // 32 KB), 0Dh (L1d 16 KB), 80h (L2 512 KB) and 70h (a trace cache);
    // 0x80000006 ECX gives the L2 in the layout Intel and AMD share (a code
    // 3h, 3 ways to AMD alone, gives no count); 0x80000005, AMD's alone, is
    // not read. Nothing tells who shares any of them.
    const Answer l1_junk{0x80000005u, 0, {0, 0, 0x40020140, 0x40020140}};
    const auto cpu = [&](uint32_t l2_ecx) {
        return processor({leaf0("Virtual CPU ", 2),
                          {1, 0, {0x00000F4A, 0x00080000, 0, 1u << 28}},
                          {2, 0, {0x09030101, 0x0070800D, 0, 0}},
                          extended(0x80000006u),
                          l1_junk,
                          {0x80000006u, 0, {0, 0, l2_ecx, 0}}});
    };
    const auto nobody = std::nullopt;
    expect_caches(cpuprobe::decode::decode(cpu(0x02006040)).caches,
                  {{1, D, 16, 4, 64, nobody, nobody}, {1, I, 32, 4, 64, nobody, nobody}, {2, U, 512, 8, 64}});
    // Without the descriptor, the shared L2 field alone.
    auto no_l2_descriptor = cpu(0x02003040);
    no_l2_descriptor.set(2, 0, {0x09030101, 0x0070000D, 0, 0});
    expect_caches(cpuprobe::decode::decode(no_l2_descriptor).caches,
                  {{1, D, 16}, {1, I, 32}, {2, U, 512, std::nullopt, 64, nobody, nobody}});

    // Cyrix's heirs fill leaf 2 with their own table: 70h a TLB and 80h a
    // 16 KB L1, not Intel's 512 KB L2 (a Geode GX1).
    const auto geode = processor({leaf0("Geode by NSC", 2), {1, 0, {0x540, 0, 0, 0}}, {2, 0, {0x7001, 0, 0, 0x80}}});
    EXPECT_TRUE(cpuprobe::decode::decode(geode).caches.empty());
}

TEST(Precedence, Leaf4ComesBeforeLeaf2) {
    // Leaf 4 says 48K 12-way L1d; leaf 2's 2Ch (32K 8-way) is not taken,
    // but its 30h fills the L1i leaf 4 lacks here.
    const auto cpu = processor({intel(4),
                                {1, 0, {0x000906A3, 0, 0, 0}},
                                {2, 0, {0x00302C01, 0, 0, 0}},
                                {4, 0, {0x00000121, 0x02C0003F, 0x0000003F, 0}}});
    expect_caches(cpuprobe::decode::decode(cpu).caches, {{1, D, 48, 12, 64}, {1, I, 32, 8, 64}});
}

TEST(Leaf4, FullyAssociativeCachesHaveZeroWays) {
    const auto cpu = processor({intel(4),
                                {1, 0, {0x000906A3, 0, 0, 0}},
                                {4, 0, {0x00000363, 0x7FC0003F, 0x00000000, 0}}});  // EAX[9] set: one set of 512 lines
    expect_caches(cpuprobe::decode::decode(cpu).caches, {{3, U, 32, 0u, 64}});
}

TEST(Leaf4, AListThatNeverEndsIsReadToItsBound) {
    // Subleaves 0-31 an L1d, subleaf 32 an L2, and so on without end.
    struct Endless final : cpuprobe::CpuidSource {
        Registers query(uint32_t leaf, uint32_t subleaf) const override {
            if (leaf == 0) return intel(4).r;
            if (leaf != 4) return {};
            return subleaf < 32 ? Registers{0x00000121, 0x01C0003F, 0x0000003F, 0}
                                : Registers{0x00000143, 0x03C0003F, 0x000003FF, 0};
        }
    } endless;
    expect_caches(cpuprobe::decode::decode(endless).caches, {{1, CacheType::data, 32}});
}

TEST(Leaf4, AReservedTypeNamesNothingButTheListGoesOn) {
    // Subleaf 0: type 4 (reserved), level 1; subleaf 1: an L2.
    const auto cpu = processor(
        {intel(4), {4, 0, {0x00000124, 0x01C0003F, 0x0000003F, 0}}, {4, 1, {0x00000143, 0x03C0003F, 0x000003FF, 0}}});
    expect_caches(cpuprobe::decode::decode(cpu).caches, {{2, CacheType::unified, 1024}});
}

}  // namespace
}  // namespace cpuprobe_test
