// What the leaf walk records of a live processor: every leaf up to each
// range's maximum, every subleaf by its leaf's rule, bounded, and so every
// answer the corpus's dumps hold, and no more than one dump section holds.
// Then how far it goes in each kind of subleaf list (SDM vol. 2A): the
// leaves whose subleaf 0 gives the highest subleaf in EAX (07H, 14H, 17H,
// 18H, 1DH, 20H) to that subleaf; a list that ends with an empty subleaf (04H)
// to the last full one, subleaf 0 always; XSAVE's (0DH) to every component
// its bitmaps name,
// those above 31 from EDX; every list to the walk's bound at most; and an
// absent range to its first leaf, the evidence that it is absent.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "dumps/dump_file.h"
#include "fixtures.h"
#include "model/bits.h"
#include "model/leaf_walk.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CpuidSource;
using cpuprobe::CpuidView;
using cpuprobe::LeafAnswer;
using cpuprobe::RecordedCpuid;

std::vector<LeafAnswer> dump_cpuid(const CpuidSource &source) {
    const CpuidView view(source);
    return cpuprobe::walk_leaves(view);
}

// The (leaf, subleaf) of every answer the walk lists.
std::set<std::pair<uint32_t, uint32_t>> keys_of(const std::vector<LeafAnswer> &entries) {
    std::set<std::pair<uint32_t, uint32_t>> keys;
    for (const auto &e : entries) keys.insert({e.leaf, e.subleaf});
    return keys;
}

std::vector<uint32_t> subleaves_of(uint32_t leaf, const std::vector<LeafAnswer> &entries) {
    std::vector<uint32_t> subs;
    for (const auto &e : entries) {
        if (e.leaf == leaf) subs.push_back(e.subleaf);
    }
    return subs;
}

// Subleaves of `leaf` the walk lists.
unsigned listed(const std::vector<cpuprobe::LeafAnswer> &walk, uint32_t leaf) {
    unsigned n = 0;
    for (const auto &a : walk) n += a.leaf == leaf;
    return n;
}

TEST(LeafWalk, ListsSubleavesWhereLeavesHaveThem) {
    const auto keys = keys_of(dump_cpuid(first_processor(k_intel_xeon_kvm)));
    // Leaf 4: the four caches, not the terminating fifth.
    for (uint32_t sub = 0; sub < 4; ++sub) EXPECT_TRUE(keys.count({4, sub})) << sub;
    EXPECT_FALSE(keys.count({4, 4}));
    // Leaf 7: subleaves 0..EAX of subleaf 0 (2 here).
    EXPECT_TRUE(keys.count({7, 2}));
    EXPECT_FALSE(keys.count({7, 3}));
    // Leaf 0xD: only the XSAVE components the processor supports.
    EXPECT_TRUE(keys.count({0xD, 0x12}));  // AMX tile data
    EXPECT_FALSE(keys.count({0xD, 3}));
    // Hypervisor leaves, because the hypervisor bit is set; every extended leaf.
    EXPECT_TRUE(keys.count({0x40000001, 0}));
    for (uint32_t leaf = 0x80000000; leaf <= 0x80000008; ++leaf) EXPECT_TRUE(keys.count({leaf, 0})) << leaf;
    EXPECT_FALSE(keys.count({0x80000009, 0}));
}

TEST(LeafWalk, AmdCacheLeafIsListedUntilItsEnd) {
    const auto keys = keys_of(dump_cpuid(first_processor(k_amd_epyc_7742)));
    for (uint32_t sub = 0; sub < 4; ++sub) EXPECT_TRUE(keys.count({0x8000001D, sub})) << sub;
    EXPECT_FALSE(keys.count({0x8000001D, 4}));
    EXPECT_FALSE(keys.count({0x40000000, 0})) << "no hypervisor bit, no hypervisor leaves";
}

// Each enumeration rule on a processor made for it: leaf 0 reaches every
// leaf asked about; the other leaves answer as the rows say.
TEST(LeafWalk, EachLeafListsTheSubleavesItsRuleNames) {
    struct Row {
        const char *rule;
        uint32_t leaf;
        std::vector<Answer> answers;
        std::vector<uint32_t> listed;
    };
    const uint32_t all = 0xFFFFFFFF;
    // clang-format off
    const Row rows[] = {
        {"0xF: resource types named by subleaf 0 EDX", 0xF, {{0xF, 0, {0, 0, 0, 0x2}}}, {0, 1}},
        {"0x10: resources named by subleaf 0 EBX", 0x10, {{0x10, 0, {0, 0xA, 0, 0}}}, {0, 1, 3}},
        {"0x23: valid subleaves named by subleaf 0 EAX", 0x23, {{0x23, 0, {0xB, 0, 0, 0}}}, {0, 1, 3}},
        {"0x80000020: QoS extensions named by subleaf 0 EBX", 0x80000020, {{0x80000020, 0, {0, 0x2E, 0, 0}}},
         {0, 1, 2, 3, 5}},
        {"0x12: subleaves 0 and 1, then EPC sections to the first of type 0", 0x12,
         {{0x12, 2, {0x1, 0, 0, 0}}, {0x12, 3, {0x1, 0, 0, 0}}}, {0, 1, 2, 3}},
        {"0x1B: PCONFIG targets to the first of type 0", 0x1B,
         {{0x1B, 0, {0x1, 0, 0, 0}}, {0x1B, 1, {0x1, 0, 0, 0}}}, {0, 1}},
        {"0x14: 0 to subleaf 0's EAX", 0x14, {{0x14, 0, {1, 0, 0, 0}}}, {0, 1}},
        {"0x18: 0 to subleaf 0's EAX", 0x18, {{0x18, 0, {7, 0, 0, 0}}}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"0x1E: 0 to subleaf 0's EAX", 0x1E, {{0x1E, 0, {1, 0, 0, 0}}}, {0, 1}},
        {"0x24: 0 to subleaf 0's EAX", 0x24, {{0x24, 0, {1, 0, 0, 0}}}, {0, 1}},
        {"0x20: 0 to subleaf 0's EAX", 0x20, {{0x20, 0, {0, 0, 0, 0}}}, {0}},
        {"0x1F: levels to the first of type 0", 0x1F,
         {{0x1F, 0, {1, 2, 0x100, 0}}, {0x1F, 1, {4, 8, 0x201, 0}}, {0x1F, 2, {6, 16, 0x502, 0}}}, {0, 1, 2}},
        {"0xD: 0, 1, and the components of XCR0 and IA32_XSS", 0xD,
         {{0xD, 0, {0x207, 0, 0, 0}}, {0xD, 1, {0xF, 0, 0x100, 0}}}, {0, 1, 2, 8, 9}},
        {"0x21: one answer", 0x21, {{0x21, 0, {1, 2, 3, 4}}}, {0}},
        {"a count no processor has is bounded", 0x18, {{0x18, 0, {all, 0, 0, 0}}}, {}},
    };
    // clang-format on
    for (const Row &row : rows) {
        SCOPED_TRACE(row.rule);
        RecordedCpuid cpu = processor({intel(0x24), extended(0x80000026)});
        for (const Answer &a : row.answers) cpu.set(a.leaf, a.subleaf, a.r);
        const std::vector<uint32_t> subs = subleaves_of(row.leaf, dump_cpuid(cpu));
        if (row.listed.empty()) {
            EXPECT_EQ(subs.size(), cpuprobe::kMaxSubleaves);
        } else {
            EXPECT_EQ(subs, row.listed);
        }
    }
}

// Whether an answer says something: not all zeros, and, in the leaves that
// end their lists with a null entry, not of type 0 (which every subleaf past
// the end also answers, with only its own number and the x2APIC ID).
bool says_something(uint32_t leaf, const cpuprobe::Registers &r) {
    using cpuprobe::SubleafRule;
    switch (cpuprobe::subleaf_rule(leaf)) {
        case SubleafRule::until_level_type: return cpuprobe::level_type_field(r.ecx) != 0;
        case SubleafRule::until_cache_type: return cpuprobe::cache_type_field(r.eax) != 0;
        default: return r != cpuprobe::Registers{};
    }
}

// A live record holds what the tools that made the corpus's dumps read:
// every answer that says something, of a leaf within the ranges the
// processor reports. Leaves a range does not reach (AMD's 0x8FFFFFFF) and
// vendor ranges no processor of ours defines (Transmeta's 0x80860000) are a
// dump's to keep, not the walk's to ask.
TEST(LeafWalk, TheWalkRecordsEveryAnswerRealDumpsHold) {
    std::size_t compared = 0;
    for (std::size_t m = 0; m < kCorpusMachineCount; ++m) {
        const cpuprobe::Machine dump = corpus_dump(kCorpusMachines[m]);
        for (const auto &section : dump.processors) {
            const RecordedCpuid recorded = cpuprobe::record_processor(section.cpuid);
            const CpuidView view(section.cpuid);
            for (const auto &[key, registers] : section.cpuid.answers()) {
                const auto [leaf, subleaf] = key;
                if (!says_something(leaf, registers) || view.query(leaf, subleaf) != registers) continue;
                ++compared;
                EXPECT_TRUE(recorded.has(leaf, subleaf)) << kCorpusMachines[m].path << " cpu " << section.number
                                                         << std::hex << ": leaf " << leaf << " subleaf " << subleaf;
            }
        }
    }
    EXPECT_GT(compared, 10000u);
}

// A processor that answers every question with the largest values a range
// allows: the walk stays within what a dump section may hold, so our own
// dump of it reads back.
TEST(LeafWalk, TheWalkOfTheWorstProcessorFitsOneSection) {
    class Worst final : public CpuidSource {
    public:
        cpuprobe::Registers query(uint32_t leaf, uint32_t) const override {
            if (leaf == 0) return {0xFF, 0x746e6543, 0x736c7561, 0x48727561};  // "CentaurHauls"
            if ((leaf & 0xFFFF) == 0) return {leaf | 0xFF, 0, 0, 0};           // each range's largest maximum
            return {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        }
    };
    const Worst worst;
    const RecordedCpuid recorded = cpuprobe::record_processor(worst);
    EXPECT_GT(recorded.answers().size(), 4u * 256u);
    EXPECT_LE(recorded.answers().size(), cpuprobe::dumps::kMaxSectionAnswers) << recorded.answers().size();
}

TEST(LeafWalkCounts, CountedLeavesAreWalkedToTheSubleafTheyName) {
    for (const uint32_t leaf : {0x07u, 0x14u, 0x17u, 0x18u, 0x1Du, 0x20u}) {
        SCOPED_TRACE(leaf);
        // Subleaf 0 names subleaf 2 the highest; subleaf 3 answers too.
        const auto cpu = processor({intel(0x20),
                                    {leaf, 0, {2, 0, 0, 0}},
                                    {leaf, 1, {0, 1, 0, 0}},
                                    {leaf, 2, {0, 2, 0, 0}},
                                    {leaf, 3, {0, 3, 0, 0}}});
        const cpuprobe::CpuidView view(cpu);
        EXPECT_EQ(listed(cpuprobe::walk_leaves(view), leaf), 3u);
    }
}

TEST(LeafWalkCounts, ACountNoProcessorGivesStopsAtTheBound) {
    const auto cpu = processor({intel(0x18), {0x18, 0, {~0u, 0, 0, 0}}});
    const cpuprobe::CpuidView view(cpu);
    EXPECT_EQ(listed(cpuprobe::walk_leaves(view), 0x18), 64u);
}

TEST(LeafWalkCounts, AListEndsBeforeItsEmptySubleafOrAtTheBound) {
    const auto one = processor({intel(4), {4, 0, {0x00000121, 0x01C0003F, 0x0000003F, 0}}});
    const cpuprobe::CpuidView one_view(one);
    EXPECT_EQ(listed(cpuprobe::walk_leaves(one_view), 4), 1u);

    // A leaf 4 that never ends: every subleaf answers the same cache.
    struct Endless final : cpuprobe::CpuidSource {
        Registers query(uint32_t leaf, uint32_t) const override {
            if (leaf == 0) return intel(4).r;
            return leaf == 4 ? Registers{0x00000121, 0x01C0003F, 0x0000003F, 0} : Registers{};
        }
    } endless;
    const cpuprobe::CpuidView endless_view(endless);
    EXPECT_EQ(listed(cpuprobe::walk_leaves(endless_view), 4), 64u);
}

TEST(LeafWalkCounts, EachListEndsWhereItsTypeFieldIsZero) {
    // The list's first entry has type 1; the next a zero type beside a set
    // bit above the field, which ends the list all the same.
    struct Case {
        uint32_t leaf;
        Registers set_beside_the_field;
        unsigned listed;  // subleaves, those before the list's first entry included
    };
    const Case cases[] = {
        {0x12, {0x10, 0, 0, 0}, 3},    // EPC sections from subleaf 2: EAX[3:0], bit 4 set
        {0x1B, {0x1000, 0, 0, 0}, 1},  // PCONFIG targets: EAX[11:0], bit 12 set
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.leaf);
        const uint32_t first = c.leaf == 0x12 ? 2 : 0;
        const auto cpu = processor({intel(0x1B),
                                    {c.leaf, first, {1, 0, 0, 0}},
                                    {c.leaf, first + 1, c.set_beside_the_field},
                                    {c.leaf, first + 2, {0, 0, 0, 0}}});
        const cpuprobe::CpuidView view(cpu);
        EXPECT_EQ(listed(cpuprobe::walk_leaves(view), c.leaf), c.listed);
    }
}

TEST(LeafWalkCounts, AnEmptySubleaf0IsListedAndEndsTheList) {
    // Leaf 4 whose subleaf 0 names no cache, though subleaf 1 answers.
    const auto cpu = processor({intel(4), {4, 1, {0x00000121, 0x01C0003F, 0x0000003F, 0}}});
    const cpuprobe::CpuidView view(cpu);
    std::vector<uint32_t> subleaves;
    for (const auto &a : cpuprobe::walk_leaves(view)) {
        if (a.leaf == 4) subleaves.push_back(a.subleaf);
    }
    EXPECT_EQ(subleaves, (std::vector<uint32_t>{0}));
}

TEST(LeafWalkCounts, XsaveComponentsAbove31ComeFromEdx) {
    // Subleaf 0 EDX bit 1 and subleaf 1 EDX bit 2: components 33 and 34.
    const auto cpu = processor({intel(0xD), {0xD, 0, {0x3, 0, 0, 0x2}}, {0xD, 1, {0, 0, 0, 0x4}}});
    const cpuprobe::CpuidView view(cpu);
    std::vector<uint32_t> subleaves;
    for (const auto &a : cpuprobe::walk_leaves(view)) {
        if (a.leaf == 0xD) subleaves.push_back(a.subleaf);
    }
    EXPECT_EQ(subleaves, (std::vector<uint32_t>{0, 1, 33, 34}));
}

TEST(LeafWalkCounts, AnAbsentRangeIsListedByItsFirstLeaf) {
    const auto cpu = processor({intel(1), {0x80000000u, 0, {0x00000001, 0, 0, 0}}});
    const cpuprobe::CpuidView view(cpu);
    std::vector<std::pair<uint32_t, uint32_t>> extended;
    for (const auto &a : cpuprobe::walk_leaves(view)) {
        if (a.leaf >= 0x80000000u) extended.emplace_back(a.leaf, a.subleaf);
    }
    EXPECT_EQ(extended, (std::vector<std::pair<uint32_t, uint32_t>>{{0x80000000u, 0}}));
}

}  // namespace
}  // namespace cpuprobe_test
