// A dump that lacks an answer its processor gives: a subleaf its leaf
// announces (leaf 7 subleaf 1 by 7.0 EAX, 0xD subleaf 1 by XSAVE, 0xF and
// 0x10 subleaves by their bits), a leaf within the range's maximum, leaf
// 0x40000000 under the hypervisor bit, or a list of caches cut short beside
// older leaves that describe what it lacks. What those answers would have
// told is unknown, not absent: the decoder names it in a warning, says the
// hypervisor's leaf is missing rather than nameless, and leaves who shares a
// leaf-2 cache unknown beside a cut leaf 4. What the processor does not
// announce, or a dump holds as zeros, is no warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/decode.h"
#include "expected_caches.h"
#include "made_machines.h"

namespace {

using namespace cpuprobe_test;

constexpr uint32_t kHypervisor = 1u << 31, kXsave = 1u << 26;  // leaf 1 ECX

// An Alder Lake section up to leaf 0x10 with leaf 1 ECX `ecx`, and `more`.
cpuprobe::RecordedCpuid alder_lake(uint32_t ecx, std::vector<Answer> more) {
    cpuprobe::RecordedCpuid cpu = processor({intel(0x10), {1, 0, {0x00090675, 0x00000800, ecx, 0x178bfbff}}});
    for (uint32_t leaf : {2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 0xAu, 0xBu, 0xCu, 0xDu, 0xEu, 0xFu, 0x10u}) {
        cpu.set(leaf, 0, {});
    }
    for (const Answer &a : more) cpu.set(a.leaf, a.subleaf, a.r);
    return cpu;
}

struct Case {
    const char *what;
    uint32_t ecx;
    std::vector<Answer> answers;
    std::vector<std::string> warnings;
};

TEST(MissingLeaves, AnAnnouncedAnswerADumpLacksIsNamedWithWhatItLeavesUnknown) {
    const Case cases[] = {
        {"7.1 announced",
         0,
         {{7, 0, {1, 0, 0, 0}}},
         {"leaf 0x7 subleaf 1 is not in the dump: avx_vnni, avx512_bf16, lass, fred, lam and intel_ppin are unknown"}},
        {"7.1 announced and held", 0, {{7, 0, {1, 0, 0, 0}}, {7, 1, {}}}, {}},
        {"7.1 not announced", 0, {{7, 0, {0, 0, 0, 0}}}, {}},
        {"0xD.1 under XSAVE",
         kXsave,
         {{0xD, 0, {0x207, 0x340, 0xa88, 0}}},
         {"leaf 0xd subleaf 1 is not in the dump: xsaveopt, xsavec, xgetbv1 and xsaves are unknown"}},
        {"0xD.1 without XSAVE", 0, {}, {}},
        {"0xF.1 announced",
         0,
         {{0xF, 0, {0, 0, 0, 2}}},
         {"leaf 0xf subleaf 1 is not in the dump: cqm_occup_llc, cqm_mbm_total and cqm_mbm_local are unknown"}},
        {"0x10.2 announced",
         0,
         {{0x10, 0, {0, 4, 0, 0}}},
         {"leaf 0x10 subleaf 2 is not in the dump: cdp_l2 is unknown"}},
        {"the hypervisor's leaf",
         kHypervisor,
         {},
         {"leaf 0x40000000 is not in the dump: the hypervisor's name and leaves are unknown"}},
        {"the hypervisor's leaf held, without a name", kHypervisor, {{0x40000000u, 0, {0x40000001u, 0, 0, 0}}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cpuprobe::RecordedCpuid cpu = alder_lake(c.ecx, c.answers);
        const cpuprobe::CpuInfo info = cpuprobe::decode::decode(cpu);
        EXPECT_EQ(info.warnings, c.warnings);
        const bool hypervisor = (c.ecx & kHypervisor) != 0;
        EXPECT_EQ(info.hypervisor_present, hypervisor);
        EXPECT_EQ(info.hypervisor_leaf_missing, hypervisor && !cpu.has(0x40000000u, 0));
        EXPECT_FALSE(info.hypervisor.has_value());
    }
}

TEST(MissingLeaves, ALeafWithinTheMaximumThatADumpLacks) {
    cpuprobe::RecordedCpuid cpu = alder_lake(0, {});
    cpu.set(0, 0, {0x14, 0x756e6547, 0x6c65746e, 0x49656e69});  // leaves to 0x14, 0x11-0x14 left out
    const cpuprobe::CpuInfo within = cpuprobe::decode::decode(cpu);
    EXPECT_TRUE(within.warnings.empty()) << all_warnings(within) << "\n(no flag is read from 0x11-0x14)";

    cpu = processor({amd(1), {1, 0, {0x00a20f12, 0, 0, 0x178bfbff}}, extended(0x8000001Fu)});
    const cpuprobe::CpuInfo info = cpuprobe::decode::decode(cpu);
    EXPECT_NE(warning_with(info, {"leaf 0x80000001 is not in the dump: syscall, "}), "") << all_warnings(info);
    EXPECT_NE(warning_with(info, {"leaves 0x80000002-0x80000004 are not all in the dump: the brand is unknown"}), "")
        << all_warnings(info);
    EXPECT_NE(
        warning_with(
            info, {"leaf 0x8000001f is not in the dump: sme, sev, sev_es, sev_snp, debug_swap and svsm are unknown"}),
        "")
        << all_warnings(info);
}

// A Core 2 Duo (two cores sharing a 4 MB L2) whose leaf 4 stops after its
// L1d: leaf 2 names the L1i and the L2, and whether the L2 serves one core
// (NetBurst) or both (Core 2) the descriptor does not say.
cpuprobe::CpuInfo conroe(bool leaf4_whole) {
    return decoded(machine_of(2, [&](unsigned id) {
        std::vector<Answer> a = {intel(0xA),
                                 leaf1(0x000006fb, id, 0x020800, 0, 0x178bfbff),
                                 {2, 0, {0x05b0b101, 0x005657f0, 0, 0x2cb43049}},  // 30h L1i, 49h L2, 2Ch L1d
                                 {4, 0, {0x04000121, 0x01c0003f, 0x3f, 1}}};       // L1d
        if (leaf4_whole) {
            a.push_back({4, 1, {0x04000122, 0x01c0003f, 0x3f, 1}});   // L1i
            a.push_back({4, 2, {0x04004143, 0x03c0003f, 0xfff, 1}});  // L2, 2 sharing IDs
        }
        return a;
    }));
}

TEST(MissingLeaves, BesideACutLeaf4WhoSharesLeaf2sL2IsUnknown) {
    const cpuprobe::CpuInfo cut = conroe(false);
    SCOPED_TRACE(describe(cut));
    expect_caches(
        cut.caches,
        {{1, D, 32, 8u, 64u, 1u, 2u}, {1, I, 32, 8u, 64u, 1u, 2u}, {2, U, 4096, 16u, 64u, std::nullopt, std::nullopt}});
    EXPECT_EQ(cut.warnings, std::vector<std::string>{
                                "leaf 0x4 stops after subleaf 0 (subleaf 1 is not in the dump): the L1i and L2 come "
                                "from leaves 2 and 0x80000006, and who shares the L2 is unknown"});

    const cpuprobe::CpuInfo whole = conroe(true);  // as tools write it: no closing subleaf
    SCOPED_TRACE(describe(whole));
    expect_caches(whole.caches,
                  {{1, D, 32, 8u, 64u, 1u, 2u}, {1, I, 32, 8u, 64u, 1u, 2u}, {2, U, 4096, 16u, 64u, 2u, 1u}});
    EXPECT_TRUE(whole.warnings.empty()) << all_warnings(whole);
}

// A Bulldozer whose 0x8000001D holds its L1d alone: the rest comes from
// 0x80000005/6, which the decoder says.
TEST(MissingLeaves, ACut8000001DIsFilledFromTheOlderLeavesWithAWarning) {
    const cpuprobe::RecordedCpuid cpu = processor({amd(0xD),
                                                   {1, 0, {0x00600f12, 0x00080800, 0, 0x178bfbff}},
                                                   extended(0x8000001Eu),
                                                   {0x80000001u, 0, {0, 0, 1u << 22, 0}},
                                                   {0x80000005u, 0, {0, 0, 0x10040140, 0x40020140}},
                                                   {0x80000006u, 0, {0, 0, 0x08008140, 0x0040c140}},
                                                   {0x80000008u, 0, {0x3030, 0, 0x4007, 0}},
                                                   {0x8000001Du, 0, {0x00000121, 0x00c0003f, 0x3f, 0}},
                                                   {0x8000001Eu, 0, {0, 0x100, 0, 0}}});
    const cpuprobe::CpuInfo info = cpuprobe::decode::decode(cpu);
    EXPECT_EQ(info.caches.size(), 4u) << describe(info);
    EXPECT_NE(warning_with(info, {"leaf 0x8000001d stops after subleaf 0 (subleaf 1 is not in the dump): the L1i, L2 "
                                  "and L3 come from leaves 0x80000005 and 0x80000006"}),
              "")
        << all_warnings(info);
}

}  // namespace
