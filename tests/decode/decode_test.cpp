// Decoding against dumps whose right answers are known independently:
// Linux's own view of the recorded machine, and AMD's documented values.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "decode/decode.h"
#include "expected_caches.h"
#include "fixtures.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::decode::decode;

TEST(RecordedIntel, AgreesWithWhatLinuxReportedOnTheSameMachine) {
    const auto cpu = first_processor(k_intel_xeon_kvm);
    const auto info = decode(cpu);
    EXPECT_EQ(info.vendor, "Intel");
    EXPECT_EQ(info.vendor_id, "GenuineIntel");
    EXPECT_EQ(info.brand, dump_comment(k_intel_xeon_kvm, "model name"));
    std::ostringstream signature;
    signature << "family " << info.family.value_or(0) << ", model " << info.model.value_or(0) << ", stepping "
              << info.stepping.value_or(0);
    EXPECT_EQ(signature.str(), dump_comment(k_intel_xeon_kvm, "signature"));
    ASSERT_TRUE(info.hypervisor.has_value());
    EXPECT_EQ(*info.hypervisor, "KVMKVMKVM");
    EXPECT_TRUE(info.invariant_tsc);
}

TEST(RecordedIntel, EveryFeatureNameIsOneLinuxPrintedForThatMachine) {
    const auto info = decode(first_processor(k_intel_xeon_kvm));
    std::istringstream words(dump_comment(k_intel_xeon_kvm, "flags"));
    std::set<std::string> linux_flags{std::istream_iterator<std::string>(words), {}};
    ASSERT_GT(linux_flags.size(), 50u);
    // la57: the processor has it; Linux hides it while 5-level paging is off.
    linux_flags.insert("la57");
    for (const auto &name : info.features) EXPECT_TRUE(linux_flags.count(name)) << name << " is not Linux's spelling";
    for (const char *expected : {"sse4_2", "avx2", "avx512f", "aes", "sha_ni", "rdrand", "rdseed", "fma", "pni",
                                 "constant_tsc", "nonstop_tsc", "hypervisor"}) {
        EXPECT_TRUE(std::count(info.features.begin(), info.features.end(), expected)) << expected;
    }
    EXPECT_TRUE(std::is_sorted(info.features.begin(), info.features.end()));
}

TEST(RecordedIntel, TopologyAndCachesComeFromLeavesElevenAndFour) {
    const auto info = decode(first_processor(k_intel_xeon_kvm));
    EXPECT_EQ(info.max_leaf, 0x24u);
    EXPECT_EQ(info.max_extended_leaf, 0x80000008u);
    EXPECT_EQ(info.logical_processors, 8u);
    expect_caches(info.caches, {{1, D, 48}, {1, I}, {2, U, 2048}, {3, U, {}, {}, {}, 8}});
}

TEST(DocumentedAmd, Zen2DecodesFamilyCachesAndCoreCount) {
    const auto info = decode(first_processor(k_amd_epyc_7742));
    EXPECT_EQ(info.vendor, "AMD");
    EXPECT_EQ(info.brand, "AMD EPYC 7742 64-Core Processor");  // trailing blanks trimmed
    EXPECT_EQ(info.family, 0x17u);
    EXPECT_EQ(info.model, 0x31u);
    EXPECT_EQ(info.stepping, 0u);
    EXPECT_FALSE(info.hypervisor.has_value());
    EXPECT_EQ(info.logical_processors, 128u);
    EXPECT_TRUE(info.invariant_tsc);

    expect_caches(info.caches,
                  {{1, D, 32, 8, 64, 2}, {1, I, 32, 8, 64, 2}, {2, U, 512, 8, 64, 2}, {3, U, 16384, 16, 64, 8}});
    const std::set<std::string> features(info.features.begin(), info.features.end());
    for (const char *present : {"avx2", "sha_ni", "sse4a", "clzero", "rdpid", "topoext", "wbnoinvd", "misalignsse"}) {
        EXPECT_TRUE(features.count(present)) << present;
    }
    for (const char *absent : {"avx512f", "hypervisor", "rtm", "3dnow"}) {
        EXPECT_FALSE(features.count(absent)) << absent;
    }
}

TEST(DocumentedAmd, K8DescribesItsCachesOnlyInLeaves80000005And6) {
    const auto info = decode(first_processor(k_amd_athlon64_x2));
    EXPECT_EQ(info.family, 15u);
    EXPECT_EQ(info.model, 0x21u);
    EXPECT_EQ(info.stepping, 2u);
    EXPECT_EQ(info.brand, "AMD Athlon(tm) 64 X2 Dual Core Processor 4800+");
    EXPECT_EQ(info.logical_processors, 2u);  // 0x80000008 ECX NC + 1, as leaf 1 EBX[23:16] agrees
    EXPECT_EQ(info.cores, 2u);               // no SMT before family 17h
    EXPECT_FALSE(info.packages.has_value()) << "one section cannot tell how many packages there are";
    EXPECT_FALSE(info.invariant_tsc);

    // No topology extensions, no 0x8000001D: 0x80000005 gives the L1s,
    // 0x80000006 the L2 (associativity code 8h: 16 ways). Each serves one core.
    expect_caches(info.caches, {{1, D, 64, 2, 64, 1, 2}, {1, I, 64, 2, 64, 1, 2}, {2, U, 1024, 16, 64, 1, 2}});
    const std::set<std::string> features(info.features.begin(), info.features.end());
    EXPECT_TRUE(features.count("3dnow") && features.count("3dnowext") && features.count("lm"));
    // Leaf 7 is above this processor's highest leaf: nothing may be read from it.
    EXPECT_FALSE(features.count("avx2") || features.count("fsgsbase"));
}

TEST(Decode, LeavesAboveTheHighestAreNotTrusted) {
    // A processor with max leaf 1 answers leaf 7 with leaf 1's data on Intel;
    // the decoder must not read feature bits from it.
    const auto cpu = processor(
        {intel(1), {1, 0, {0x000006FB, 0, 0xFFFFFFFF, 0xFFFFFFFF}}, {7, 0, {0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}}});
    const auto info = decode(cpu);
    EXPECT_EQ(std::count(info.features.begin(), info.features.end(), "avx2"), 0);
    EXPECT_EQ(std::count(info.features.begin(), info.features.end(), "sse2"), 1);
    EXPECT_EQ(info.max_extended_leaf, 0u);
    EXPECT_EQ(info.brand, "");
}

}  // namespace
}  // namespace cpuprobe_test
