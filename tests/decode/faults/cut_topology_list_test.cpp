// A leaf 0xB/0x1F list the dump cut short. Tools never write the closing
// subleaf of type 0, so a list that stops where the dump stops is whole when
// its last level can end one; the SMT level never can (the core level above
// it is always given), and 0x1F, which only adds levels above 0xB's, never
// ends below 0xB's package. A cut list keeps its x2APIC ID and SMT level and
// leaves the package to the older leaves (0x80000008 on AMD, leaves 1 and 4
// elsewhere), with a warning; read as whole, it made every core a package.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "decode/decode.h"
#include "made_machines.h"

namespace {

using namespace cpuprobe_test;

// Which subleaves of the topology leaves each section holds.
enum class List {
    smt_only,        // 0xB.0 (SMT) and nothing after it: cut
    smt_and_core,    // 0xB.0, 0xB.1 (core), no closing subleaf: whole, as tools write it
    smt_then_end,    // 0xB.0 and a closing 0xB.1 of type 0: one level, as the processor says
    leaf_1f_below_b  // 0x1F.0-1 (SMT, core) of a list whose die level is cut; 0xB.0-1 whole
};

// Four logical processors, two cores of two threads, in one package whose
// ID field is 3 bits wide (AMD: 0x80000008 ECX[15:12] = 7 bits, NC+1 = 4).
std::vector<Answer> amd_zen2(unsigned id, List list) {
    std::vector<Answer> a = {amd(0xB),
                             leaf1(0x00870f10, id, 0x040800, 0, 0x178bfbff),
                             extended(0x8000001Eu),
                             {0x80000001u, 0, {0x00870f10, 0, 1u << 22, 0}},  // topology extensions
                             {0x80000008u, 0, {0x3030, 0, 0x7003, 0}},
                             {0x8000001Eu, 0, {id, 0x100 | id / 2, 0, 0}},
                             {0xB, 0, {1, 2, 0x100, id}}};
    if (list == List::smt_and_core) a.push_back({0xB, 1, {7, 4, 0x201, id}});
    if (list == List::smt_then_end) a.push_back({0xB, 1, {0, 0, 1, id}});
    return a;
}

std::vector<Answer> intel_coffee_lake(unsigned id, List list) {
    const bool leaf_1f = list == List::leaf_1f_below_b;
    std::vector<Answer> a = {intel(leaf_1f ? 0x1F : 0xB),
                             leaf1(0x000906ea, id, 0x080800, 0, 0x178bfbff),  // 8 IDs
                             {4, 0, {0x0c000121, 0x01c0003f, 0x3f, 0}},       // 4 core IDs
                             {4, 1, {}},
                             {0xB, 0, {1, 2, 0x100, id}}};
    if (list == List::smt_and_core || leaf_1f) a.push_back({0xB, 1, {3, 8, 0x201, id}});
    if (list == List::smt_then_end) a.push_back({0xB, 1, {0, 0, 1, id}});
    if (leaf_1f) {  // a die level of shift 3 was given at 0x1F.2 and left out
        a.push_back({0x1F, 0, {1, 2, 0x100, id}});
        a.push_back({0x1F, 1, {2, 4, 0x201, id}});
    }
    return a;
}

struct Case {
    const char *what;
    bool amd;
    unsigned processors;
    List list;
    std::optional<unsigned> packages, cores, logical;
    const char *warning;  // words of the one warning expected; nullptr: none
};

TEST(CutTopologyList, ACutListLeavesThePackageToTheOlderLeaves) {
    const Case cases[] = {
        {"AMD, SMT level only", true, 4, List::smt_only, 1, 2, 4,
         "leaf 0xb ends at its SMT level (subleaf 1 is not in the dump): the package is counted from leaf 0x80000008"},
        {"Intel, SMT level only", false, 8, List::smt_only, 1, 4, 8,
         "leaf 0xb ends at its SMT level (subleaf 1 is not in the dump): the package is bounded by leaves 1 and 4"},
        {"AMD, core level last, unterminated", true, 4, List::smt_and_core, 1, 2, 4, nullptr},
        {"Intel, core level last, unterminated", false, 8, List::smt_and_core, 1, 4, 8, nullptr},
        {"AMD, a closing subleaf after the SMT level", true, 4, List::smt_then_end, 2, 1, 2, nullptr},
        {"Intel, 0x1F ends below 0xB's package", false, 8, List::leaf_1f_below_b, 1, 4, 8,
         "leaf 0x1f ends at its core level (subleaf 2 is not in the dump), below leaf 0xb's package"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const cpuprobe::CpuInfo info = decoded(machine_of(
            c.processors, [&](unsigned id) { return c.amd ? amd_zen2(id, c.list) : intel_coffee_lake(id, c.list); }));
        EXPECT_EQ(info.topology_basis, cpuprobe::TopologyBasis::apic_ids);
        EXPECT_EQ(info.packages, c.packages);
        EXPECT_EQ(info.cores, c.cores);
        EXPECT_EQ(info.logical_processors, c.logical);
        if (c.warning) {
            EXPECT_EQ(info.warnings.size(), 1u) << all_warnings(info);
            EXPECT_NE(warning_with(info, {c.warning}), "") << all_warnings(info);
        } else {
            EXPECT_TRUE(info.warnings.empty()) << all_warnings(info);
        }
    }
}

}  // namespace
