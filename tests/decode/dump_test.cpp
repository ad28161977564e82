// What a live processor's record holds: every leaf up to each range's
// maximum, every subleaf by its leaf's rule, bounded; and our own format, in
// which --raw writes every answer a dump holds, in a stable order.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "dumps/dump_file.h"
#include "dumps/writer.h"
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

std::set<std::pair<uint32_t, uint32_t>> listed(const std::vector<LeafAnswer> &entries) {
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

TEST(RawDump, LineFormatIsLeafDotSubleafThenFourRegisters) {
    EXPECT_EQ(cpuprobe::dumps::format_leaf_line({4, 2, {0x1c004121, 0x01c0003f, 0x3f, 0}}),
              "CPUID 00000004.2: 1c004121 01c0003f 0000003f 00000000");
    EXPECT_EQ(cpuprobe::dumps::format_leaf_line({0x8000001D, 0x1F, {0xFFFFFFFF, 0, 0, 1}}),
              "CPUID 8000001d.1f: ffffffff 00000000 00000000 00000001");
}

TEST(RawDump, ListsSubleavesWhereLeavesHaveThem) {
    const auto keys = listed(dump_cpuid(first_processor(k_intel_xeon_kvm)));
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

TEST(RawDump, AmdCacheLeafIsListedUntilItsEnd) {
    const auto keys = listed(dump_cpuid(first_processor(k_amd_epyc_7742)));
    for (uint32_t sub = 0; sub < 4; ++sub) EXPECT_TRUE(keys.count({0x8000001D, sub})) << sub;
    EXPECT_FALSE(keys.count({0x8000001D, 4}));
    EXPECT_FALSE(keys.count({0x40000000, 0})) << "no hypervisor bit, no hypervisor leaves";
}

// Each enumeration rule on a processor made for it: leaf 0 reaches every
// leaf asked about; the other leaves answer as the rows say.
TEST(RawDump, EachLeafListsTheSubleavesItsRuleNames) {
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
TEST(RawDump, TheWalkRecordsEveryAnswerRealDumpsHold) {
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
TEST(RawDump, TheWalkOfTheWorstProcessorFitsOneSection) {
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

// --raw of a dump: every answer it holds, in (leaf, subleaf) order, which
// for our own recordings is the file's CPUID lines as they stand.
TEST(RawDump, ADumpIsWrittenAsItsOwnLines) {
    const std::string written = cpuprobe::dumps::format_machine(read_machine(k_intel_xeon_kvm));
    std::string recorded;
    std::istringstream lines{std::string(k_intel_xeon_kvm)};
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("CPUID ", 0) == 0) recorded += line + "\n";
    }
    EXPECT_EQ(written, recorded);
}

TEST(RawDump, HeadersCarryNumberAndPlacementWhereTheyMatter) {
    using cpuprobe::Machine;
    using cpuprobe::Placement;
    const RecordedCpuid cpu = processor({intel(1)});
    const std::string line0 = "CPUID 00000000.0: 00000001 756e6547 6c65746e 49656e69\n";
    struct Row {
        const char *what;
        Machine machine;
        std::string text;
    };
    // clang-format off
    const Row rows[] = {
        {"one processor, numbered 0: no header", {{{cpu, 0, std::nullopt}}}, line0},
        {"one processor, numbered 3", {{{cpu, 3, std::nullopt}}}, "[cpu 3]\n" + line0},
        {"placed by the operating system, and one it listed but was not read",
         {{{cpu, 0, Placement{1, 2, 3}}, {{}, 1, Placement{1, 2, 4}}}},
         "[cpu 0: group 1, package 2, core 3]\n" + line0 + "[cpu 1: group 1, package 2, core 4]\n"
         "# not read: the operating system lists it, the process could not run there\n"},
    };
    // clang-format on
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(cpuprobe::dumps::format_machine(row.machine), row.text);
    }
    EXPECT_EQ(cpuprobe::dumps::format_machine_line("dumps/a b\x01\xC3\xA9.txt"), "# machine: dumps/a b?\xC3\xA9.txt");
}

}  // namespace
}  // namespace cpuprobe_test
