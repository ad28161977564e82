// cpuid and rdtsc through the exported pointers, held against the compiler's
// intrinsics executed in the test itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "loaded_library.h"
#include "pinned_thread.h"
#include "reference_instructions.h"

namespace cpuprobe_test {
namespace {

struct Query {
    uint32_t leaf;
    uint32_t subleaf;
};

std::vector<Query> leaves_to_compare() {
    const uint32_t max_basic = reference_cpuid(0, 0)[0];
    const uint32_t max_extended = reference_cpuid(0x80000000u, 0)[0];
    // clang-format off
    std::vector<Query> queries = {
        {0, 0}, {0, 7}, {1, 0}, {1, 3},                  // subleaf passed even where ignored
        {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4},          // cache descriptors, one per subleaf
        {7, 0}, {7, 1}, {7, 2},                          // structured features
        {0xB, 0}, {0xB, 1},                              // topology levels
        {0x80000000u, 0}, {0x80000001u, 0},
        {0x80000002u, 0}, {0x80000003u, 0}, {0x80000004u, 0},  // brand string
        {max_basic + 1, 5},                              // above the highest basic leaf
        {max_extended + 1, 0},                           // above the highest extended leaf
        {0x8FFFFFFFu, 0xFFFFFFFFu},
    };
    // clang-format on
    return queries;
}

TEST(Cpuid, MatchesTheInstructionForEveryLeafAndSubleaf) {
    LoadedLibrary lib;
    PinnedThread pinned;
    for (const Query &q : leaves_to_compare()) {
        SCOPED_TRACE(testing::Message() << std::hex << "leaf 0x" << q.leaf << " subleaf 0x" << q.subleaf);
        const auto expected = reference_cpuid(q.leaf, q.subleaf);
        EXPECT_EQ(lib.query(q.leaf, q.subleaf), expected);
    }
}

TEST(Cpuid, IgnoresWhatWordsOneAndThreeHoldOnEntry) {
    LoadedLibrary lib;
    PinnedThread pinned;
    for (const Query q : {Query{0, 0}, Query{1, 0}, Query{4, 1}, Query{0x80000002u, 0}}) {
        SCOPED_TRACE(testing::Message() << std::hex << "leaf 0x" << q.leaf);
        const auto clean = lib.query(q.leaf, q.subleaf, 0, 0);
        EXPECT_EQ(lib.query(q.leaf, q.subleaf, 0xFFFFFFFFu, 0xFFFFFFFFu), clean);
        EXPECT_EQ(lib.query(q.leaf, q.subleaf, 0xDEADBEEFu, 0x12345678u), clean);
    }
}

TEST(Cpuid, SubleafSelectsTheAnswerOfLeafFour) {
    LoadedLibrary lib;
    PinnedThread pinned;
    // Subleaf 0 of leaf 4 is the L1 data cache on every processor that has the leaf.
    if (reference_cpuid(0, 0)[0] < 4 || (reference_cpuid(4, 0)[0] & 0x1F) == 0) {
        GTEST_SKIP() << "processor reports no deterministic cache leaf";
    }
    const auto l1 = lib.query(4, 0);
    const auto next = lib.query(4, 1);
    EXPECT_EQ((l1[0] >> 5) & 7, 1u) << "subleaf 0 is a level-1 cache";
    EXPECT_NE(l1, next) << "a different subleaf must describe a different cache";
}

TEST(Cpuid, VendorReadsInTextOrderFromWordsOneThreeTwo) {
    LoadedLibrary lib;
    CpuidRegisters regs{0, 0, 0, 0};
    lib.cpuid(&regs);
    char vendor[13] = {};
    std::memcpy(vendor + 0, &regs.ebx, 4);
    std::memcpy(vendor + 4, &regs.edx, 4);
    std::memcpy(vendor + 8, &regs.ecx, 4);
    EXPECT_TRUE(std::string(vendor) == "GenuineIntel" || std::string(vendor) == "AuthenticAMD" ||
                std::string(vendor) == "HygonGenuine" || std::string(vendor) == "CentaurHauls")
        << "vendor read as '" << vendor << "'";
    EXPECT_GE(regs.eax, 1u) << "word 0 carries the highest basic leaf";
}

TEST(Rdtsc, ReadsTheCounterAfreshOnEveryCall) {
    LoadedLibrary lib;
    PinnedThread pinned;
    uint64_t previous = lib.rdtsc();
    for (int i = 0; i < 1000; ++i) {
        const uint64_t before = reference_rdtsc();
        const uint64_t value = lib.rdtsc();
        const uint64_t after = reference_rdtsc();
        ASSERT_LE(before, value);
        ASSERT_LE(value, after);
        ASSERT_GT(value, previous) << "a cached or stale value came back";
        previous = value;
    }
}

TEST(Exports, OrdinalsOneToThreeAreProcSpeedCalcCpuidRdtsc) {
    LoadedLibrary lib;
    const struct {
        WORD ordinal;
        const char *name;
    } table[] = {{1, "ProcSpeedCalc"}, {2, "cpuid"}, {3, "rdtsc"}};
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(lib.by_name(row.name), nullptr);
        EXPECT_EQ(lib.by_ordinal(row.ordinal), lib.by_name(row.name));
    }
    EXPECT_EQ(lib.by_ordinal(4), nullptr);
    for (const char *absent : {"DllMain", "_cpuid", "_rdtsc", "_ProcSpeedCalc@0", "procspeedcalc"}) {
        EXPECT_EQ(lib.by_name(absent), nullptr) << absent;
    }
}

}  // namespace
}  // namespace cpuprobe_test
