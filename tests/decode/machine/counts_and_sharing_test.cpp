// Cores, logical processors and packages, and who shares each cache: from
// the operating system live, from the APIC IDs of a dump that holds every
// logical processor, else only from CPUID fields that count rather than
// bound.
#include <gtest/gtest.h>

#include <algorithm>

#include "decode/decode.h"
#include "expected_caches.h"
#include "fixtures.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CpuInfo;
using cpuprobe::Machine;
using cpuprobe::Placement;
using cpuprobe::TopologyBasis;

Machine first_processors(Machine dump, std::size_t n) {
    dump.processors.resize(std::min(n, dump.processors.size()));
    return dump;
}

constexpr auto kEmpty = std::nullopt;

// Core i5-6400T: four cores, no Hyper-Threading. Leaf 4 reserves 2 IDs for
// each L1 and the L2 (the SMT bit of the APIC ID), and the APIC IDs are 0, 2,
// 4, 6: every core has its own L1s and L2.
TEST(Sharing, AQuadCoreWithoutHyperThreadingHasOneL1PerCore) {
    const Machine all = corpus_dump("intel/x86-64/skylake/intel-core-i5-6400t-cpu");
    for (std::size_t processors : {std::size_t(1), all.processors.size()}) {
        SCOPED_TRACE(std::to_string(processors) + " logical processors");
        const CpuInfo info = cpuprobe::decode::decode(first_processors(all, processors));
        SCOPED_TRACE(describe(info));
        EXPECT_EQ(info.cores, 4u);
        EXPECT_EQ(info.logical_processors, 4u);
        expect_caches(info.caches, {shared(1, D, 1, 4), shared(1, I, 1, 4), shared(2, U, 1, 4), shared(3, U, 4, 1)});
    }
}

// Ryzen 5 3600X: 6 cores, 12 threads, two core complexes of 3 cores, each
// with its own 16 MB L3 (0x8000001D: 6 logical processors per L3).
TEST(Sharing, EveryLogicalProcessorOfADumpGroupsItsCaches) {
    const CpuInfo info = cpuprobe::decode::decode(corpus_dump("amd/zen2/amd-ryzen-5-3600x-6-core-processor"));
    SCOPED_TRACE(describe(info));
    EXPECT_EQ(info.packages, 1u);
    EXPECT_EQ(info.cores, 6u);
    EXPECT_EQ(info.logical_processors, 12u);
    expect_caches(info.caches, {shared(1, D, 2, 6), shared(1, I, 2, 6), shared(2, U, 2, 6), shared(3, U, 6, 2)});
}

TEST(Completeness, OnlyADumpOfWholePackagesGivesPackages) {
    const Machine all = corpus_dump("amd/zen2/amd-ryzen-5-3600x-6-core-processor");
    Machine repeated = all;
    repeated.processors.push_back(all.processors.front());
    // clang-format off
    const struct {
        const char *name;
        Machine machine;
    } incomplete[] = {
        {"one logical processor", first_processors(all, 1)},
        {"a processor missing", first_processors(all, all.processors.size() - 1)},
        {"a processor twice", repeated},
    };
    // clang-format on
    for (const auto &c : incomplete) {
        SCOPED_TRACE(c.name);
        const CpuInfo info = cpuprobe::decode::decode(c.machine);
        SCOPED_TRACE(describe(info));
        EXPECT_FALSE(info.packages.has_value());
        // What CPUID says of the package still counts: leaf 0xB and
        // 0x8000001E give 12 logical processors, 2 per core.
        EXPECT_EQ(info.cores, 6u);
        EXPECT_EQ(info.logical_processors, 12u);
        expect_caches(info.caches, {shared(1, D, 2, 6), {1, I}, {2, U}, shared(3, U, 6, 2)});
    }
}

TEST(Completeness, MultiSocketDumpsCountPerPackage) {
    // clang-format off
    const struct {
        const char *path;
        unsigned packages, cores, logical;
    } cases[] = {
        // APIC IDs 0-15, two cores per package (0x80000008 NC 1).
        {"amd/k8/dual-core-amd-opteron-processor-8220-se-octo", 8, 2, 2},
        // APIC IDs 0-15, 4 IDs per package (leaf 1), 2 of them per core (leaf 4).
        {"intel/x86-64/netburst/intel-xeon-7020-quad", 4, 2, 4},
        // APIC IDs 0, 1, 6, 7: two packages of one core with two threads.
        {"intel/x86-64/netburst/intel-xeon-cpu-3.40ghz-cranford-dual", 2, 1, 2},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const CpuInfo info = cpuprobe::decode::decode(corpus_dump(c.path));
        SCOPED_TRACE(describe(info));
        EXPECT_EQ(info.packages, c.packages);
        EXPECT_EQ(info.cores, c.cores);
        EXPECT_EQ(info.logical_processors, c.logical);
    }
}

TEST(Counts, MaximumIdCountsAreReportedAsMaximums) {
    // Core 2 Duo T8100, one section: leaf 1 EBX[23:16] and leaf 4 EAX[31:26]
    // reserve 2 logical processor and 2 core IDs, which bound the counts;
    // Linux takes them as its counts, and so do we, with their basis.
    const Machine core2 = corpus_dump("intel/x86-64/core/intel-core2-duo-cpu-t8100");
    const CpuInfo one = cpuprobe::decode::decode(core2);
    SCOPED_TRACE(describe(one));
    EXPECT_EQ(one.topology_basis, TopologyBasis::maximum);
    EXPECT_EQ(one.cores, 2u);
    EXPECT_EQ(one.logical_processors, 2u);
    EXPECT_FALSE(one.packages.has_value());

    // The same bounds size the APIC ID fields that group a whole dump: the
    // Core 2 Extreme X6800's two sections are its two cores.
    const CpuInfo both = cpuprobe::decode::decode(corpus_dump("intel/x86-64/core/intel-core2-cpu-x6800"));
    SCOPED_TRACE(describe(both));
    EXPECT_EQ(both.topology_basis, TopologyBasis::apic_ids);
    EXPECT_EQ(both.packages, 1u);
    EXPECT_EQ(both.cores, 2u);
    EXPECT_EQ(both.logical_processors, 2u);
    expect_caches(both.caches, {shared(1, D, 1, 2), {1, I}, shared(2, U, 2, 1)});
}

TEST(Counts, AmdCountsOnlyWhenLeaf1And80000008Agree) {
    // clang-format off
    const struct {
        const char *name;
        uint32_t leaf1_ebx, leaf1_edx, ext8_ecx;
        std::optional<unsigned> logical;
    } cases[] = {
        {"two cores, both say 2", 0x00020800, 1u << 28, 0x00000001, 2u},
        {"one core, no HTT, NC 0", 0x00000800, 0, 0x00000000, 1u},
        {"HTT with 4 against NC 1", 0x00040800, 1u << 28, 0x00000001, kEmpty},
        {"no HTT against NC 3", 0x00000800, 0, 0x00000003, kEmpty},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto cpu = processor({amd(1),
                                    {1, 0, {0x00040F12, c.leaf1_ebx, 0, c.leaf1_edx}},
                                    extended(0x80000008u),
                                    {0x80000008u, 0, {0x3028, 0, c.ext8_ecx, 0}}});
        const CpuInfo info = cpuprobe::decode::decode(cpu);
        EXPECT_EQ(info.logical_processors, c.logical) << describe(info);
        EXPECT_EQ(info.cores, c.logical) << "one thread per core before family 17h";
    }
}

TEST(Live, TheOperatingSystemCountsAndApicIdsStructureOnlyWhereTheyAgree) {
    const Machine dump = corpus_dump("amd/zen2/amd-ryzen-5-3600x-6-core-processor");
    // The real placement: logical processors 0-5 are the first thread of
    // cores 0-5, 6-11 the second (APIC IDs 0, 2, 4, 8, 10, 12, then 1, 3, ...).
    Machine real = dump;
    for (unsigned i = 0; i < 12; ++i) real.processors[i].placement = Placement{0, 0, i % 6};
    const CpuInfo agreeing = cpuprobe::decode::decode(real);
    SCOPED_TRACE(describe(agreeing));
    EXPECT_EQ(agreeing.packages, 1u);
    EXPECT_EQ(agreeing.cores, 6u);
    expect_caches(agreeing.caches, {shared(1, D, 2, 6), {1, I}, {2, U}, shared(3, U, 6, 2)});

    // An operating system that places them otherwise (here: two packages of
    // 3 cores) is believed; the APIC IDs no longer group the L3s, and what
    // CPUID says of one L3 (6 sharers) covers a whole package of 6.
    Machine other = dump;
    for (unsigned i = 0; i < 12; ++i) other.processors[i].placement = Placement{0, i / 6, i % 6 / 2};
    const CpuInfo placed = cpuprobe::decode::decode(other);
    SCOPED_TRACE(describe(placed));
    EXPECT_EQ(placed.packages, 2u);
    EXPECT_EQ(placed.cores, 3u);
    EXPECT_EQ(placed.logical_processors, 6u);
    expect_caches(placed.caches, {shared(1, D, 2, 3), {1, I}, {2, U}, shared(3, U, 6, 1)});
}

}  // namespace
}  // namespace cpuprobe_test
