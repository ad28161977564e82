// decode() names the processor: from the first processor's registers and the
// decoded caches and counts, nothing without leaf 1, and on hybrid parts each
// core type from its own first processor.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cpu_info_text.h"
#include "decode/decode.h"
#include "fixtures.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CpuInfo;

std::string text(const std::optional<std::string> &name) { return name.value_or("(none)"); }

TEST(Naming, NothingIsNamedWithoutLeafOne) {
    // A Haswell's signature (6/3Ch) in leaf 1: named only where leaf 0 says leaf 1 exists.
    for (const uint32_t max_leaf : {0u, 1u}) {
        const auto cpu = processor({intel(max_leaf), {1, 0, {0x000306C3, 0, 0, 0}}});
        const CpuInfo info = cpuprobe::decode::decode(cpu);
        SCOPED_TRACE(describe(info));
        EXPECT_EQ(text(info.uarch), max_leaf ? "Haswell" : "(none)");
        EXPECT_EQ(text(info.codename), max_leaf ? "Haswell" : "(none)");
    }
}

TEST(Naming, EachCoreTypeIsNamedFromItsOwnCores) {
    struct Case {
        const char *machine;
        std::vector<std::string> types;  // "type: uarch", in the order of core_types
        const char *uarch, *codename;    // of the package
    };
    const Case cases[] = {
        {"intel/x86-64/golden-cove/12th-gen-intel-core-i9-12900k",
         {"performance: Golden Cove", "efficiency: Gracemont"},
         "Golden Cove + Gracemont",
         "Alder Lake-S"},
        // Two kinds of efficiency core with one uarch: named once in the package's.
        {"intel/x86-64/redwood-cove/intel-core-ultra-5-125h",
         {"performance: Redwood Cove", "efficiency: Crestmont", "low-power efficiency: Crestmont"},
         "Redwood Cove + Crestmont",
         "Meteor Lake"},
    };
    for (const Case &c : cases) {
        const CpuInfo info = cpuprobe::decode::decode(corpus_dump(c.machine));
        SCOPED_TRACE(describe(info));
        std::vector<std::string> types;
        for (const auto &t : info.core_types) types.push_back(t.type + ": " + text(t.uarch));
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(text(info.uarch), c.uarch);
        EXPECT_EQ(text(info.codename), c.codename);
    }
}

TEST(Naming, OneProcessorOfAHybridPartNamesItsOwnKindOfCore) {
    // Each logical processor of the i9-12900K decoded alone, as a program on it would.
    const auto dump = corpus_dump("intel/x86-64/golden-cove/12th-gen-intel-core-i9-12900k");
    std::set<std::string> seen;
    for (const auto &p : dump.processors) {
        const unsigned type = p.cpuid.query(0x1A, 0).eax >> 24;
        const CpuInfo info = cpuprobe::decode::decode(p.cpuid);
        EXPECT_EQ(text(info.uarch), type == 0x40 ? "Golden Cove" : "Gracemont") << describe(info);
        EXPECT_EQ(text(info.codename), "Alder Lake-S");
        seen.insert(text(info.uarch));
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST(Naming, LeafOneAIsReadWhenItIsTheHighestLeaf) {
    // The i9-12900K's first performance core, its highest leaf lowered to 1AH.
    auto cpu = corpus_dump("intel/x86-64/golden-cove/12th-gen-intel-core-i9-12900k").processors.front().cpuid;
    Registers leaf0 = cpu.query(0, 0);
    leaf0.eax = 0x1A;
    cpu.set(0, 0, leaf0);
    EXPECT_EQ(text(cpuprobe::decode::decode(cpu).uarch), "Golden Cove");
}

TEST(Naming, KindsOfCoreNotToldApartLeaveTheUarchEmpty) {
    // A Strix Point (AMD 1Ah/24h) whose kinds of core were not grouped: its
    // efficiency core (0x80000026 EBX[31:28] = 1) must not name the package
    // Zen 5c, nor its performance core Zen 5. The codename holds for both.
    for (const uint32_t core_type : {0u, 1u}) {
        const auto cpu = processor({amd(1),
                                    {1, 0, {0x00B20F40, 0, 0, 0}},
                                    extended(0x80000026u),
                                    {0x80000026u, 0, {0, core_type << 28, 0, 0}}});
        const CpuInfo info = cpuprobe::decode::decode(cpu);
        SCOPED_TRACE(describe(info));
        EXPECT_EQ(text(info.uarch), "(none)");
        EXPECT_EQ(text(info.codename), "Strix Point");
    }
}

}  // namespace
}  // namespace cpuprobe_test
