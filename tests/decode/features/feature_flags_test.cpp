// A flag comes only from a bit its vendor defines (elsewhere the extended
// leaves are reserved and some processors leave junk in them), and from a
// subleaf its leaf announces.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "decode/decode.h"
#include "decode/features/feature_table.h"
#include "model/leaf_walk.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::RecordedCpuid;
using cpuprobe::decode::FeatureBit;
using cpuprobe::decode::Reg;

constexpr uint32_t kAll = 0xFFFFFFFF;

// Every bit of leaf 1 ECX and of 0x80000001/7/8 set; the vendor decides what counts.
std::set<std::string> flags_of(Answer leaf0, uint32_t signature) {
    const auto cpu = processor({leaf0,
                                {1, 0, {signature, 0, kAll, 0}},
                                extended(0x80000008u),
                                {0x80000001u, 0, {0, 0, kAll, kAll}},
                                {0x80000007u, 0, {0, 0, 0, kAll}},
                                {0x80000008u, 0, {0, kAll, 0, 0}}});
    const auto info = cpuprobe::decode::decode(cpu);
    // pni stands for leaf 1 ECX; the others are the extended leaves' flags.
    std::set<std::string> seen;
    for (const char *name : {"pni",    "hypervisor", "lahf_lm",  "abm",          "3dnowprefetch", "svm",     "sse4a",
                             "xop",    "topoext",    "syscall",  "nx",           "pdpe1gb",       "rdtscp",  "lm",
                             "mmxext", "3dnow",      "3dnowext", "constant_tsc", "clzero",        "wbnoinvd"}) {
        if (std::count(info.features.begin(), info.features.end(), name)) seen.insert(name);
    }
    if (info.invariant_tsc) seen.insert("(invariant TSC)");
    return seen;
}

TEST(Features, EachVendorsExtendedBitsOnly) {
    const std::set<std::string> intel_defined = {
        "pni",     "hypervisor", "lahf_lm", "abm",          "3dnowprefetch", "syscall",        "nx",
        "pdpe1gb", "rdtscp",     "lm",      "constant_tsc", "wbnoinvd",      "(invariant TSC)"};
    EXPECT_EQ(flags_of(intel(1), 0x000906A3), intel_defined);

    std::set<std::string> amd_defined = intel_defined;
    amd_defined.insert({"svm", "sse4a", "xop", "topoext", "mmxext", "3dnow", "3dnowext", "clzero"});
    EXPECT_EQ(flags_of(amd(1), 0x00A20F10), amd_defined);

    // The C7 (family 6 model 0Ah) defines leaf 1 ECX; Centaur keeps 3DNow! in bit 31.
    std::set<std::string> centaur_defined = intel_defined;
    centaur_defined.erase("wbnoinvd");
    centaur_defined.insert("3dnow");
    EXPECT_EQ(flags_of(centaur(1), 0x000006A9), centaur_defined);

    // The C3 Samuel (model 6) leaves ECX unwritten: nothing from it.
    std::set<std::string> samuel = centaur_defined;
    for (const char *ecx_flag : {"pni", "hypervisor", "lahf_lm", "abm", "3dnowprefetch"}) samuel.erase(ecx_flag);
    EXPECT_EQ(flags_of(centaur(1), 0x00000660), samuel);

    // A vendor whose extended leaves this library cannot vouch for, and which
    // defines no hypervisor bit either.
    EXPECT_EQ(flags_of(leaf0("GenuineTMx86", 1), 0x00000543), std::set<std::string>{"pni"});
}

bool has(const std::vector<std::string> &features, const char *name) {
    return std::find(features.begin(), features.end(), name) != features.end();
}

uint32_t &reg_of(Registers &r, Reg reg) {
    switch (reg) {
        case Reg::eax: return r.eax;
        case Reg::ebx: return r.ebx;
        case Reg::ecx: return r.ecx;
        case Reg::edx: break;
    }
    return r.edx;
}

// A processor of one vendor with every range up to the leaves the table
// reads, announcing the subleaves it reads, and one bit set.
RecordedCpuid with_one_bit(const char (&vendor)[13], uint32_t leaf, uint32_t subleaf, Reg reg, unsigned bit) {
    RecordedCpuid cpu;
    const auto put = [&](uint32_t l, uint32_t s, Registers r) {
        const Registers old = cpu.query(l, s);
        cpu.set(l, s, {old.eax | r.eax, old.ebx | r.ebx, old.ecx | r.ecx, old.edx | r.edx});
    };
    put(0, 0, leaf0(vendor, 0x20).r);
    put(1, 0, {0x000006F0, 0, 0, 0});  // family 6 model 0Fh: a Nano on Centaur, which defines leaf 1 ECX
    put(7, 0, {2, 0, 0, 0});           // subleaves 0-2
    put(0xF, 0, {0, 0, 0, 1u << 1});   // subleaf 1: the L3 is monitored
    put(0x10, 0, {0, 0x6, 0, 0});      // subleaves 1 and 2: the L3 and the L2 are allocated
    put(0x80000000u, 0, {0x80000026u, 0, 0, 0});
    put(0x80860000u, 0, {0x80860007u, 0, 0, 0});
    put(0xC0000000u, 0, {0xC0000001u, 0, 0, 0});
    Registers r{};
    reg_of(r, reg) = 1u << bit;
    put(leaf, subleaf, r);
    return cpu;
}

TEST(Features, EveryRowComesFromItsBitOnItsVendorsPartsOnly) {
    struct Maker {
        char vendor[13];
        unsigned set;
    };
    const Maker makers[] = {
        {"GenuineIntel", cpuprobe::decode::kIntelDefined},   {"AuthenticAMD", cpuprobe::decode::kAmdDefined},
        {"HygonGenuine", cpuprobe::decode::kAmdDefined},     {"CentaurHauls", cpuprobe::decode::kCentaurDefined},
        {"  Shanghai  ", cpuprobe::decode::kCentaurDefined}, {"GenuineTMx86", cpuprobe::decode::kTransmetaDefined},
        {"CyrixInstead", cpuprobe::decode::kCyrixDefined},   {"RiseRiseRise", cpuprobe::decode::kOtherVendors}};
    const auto table = cpuprobe::decode::feature_table();
    for (const FeatureBit *row = table.rows; row != table.rows + table.count; ++row) {
        for (const Maker &maker : makers) {
            SCOPED_TRACE(std::string(row->name) + " on " + maker.vendor);
            const auto cpu = with_one_bit(maker.vendor, row->leaf, row->subleaf, row->reg, row->bit);
            const auto features = cpuprobe::decode::decode(cpu).features;
            EXPECT_EQ(has(features, row->name), (row->vendors & maker.set) != 0);
        }
    }
}

TEST(Features, ALiveReadingKeepsTransmetasRange) {
    // What a live run reads and writes with --raw: the leaf walk's record.
    const auto live = with_one_bit("GenuineTMx86", 0x80860001u, 0, Reg::edx, 1);
    const auto recorded = cpuprobe::record_processor(live);
    EXPECT_TRUE(recorded.has(0x80860001u, 0));
    EXPECT_TRUE(has(cpuprobe::decode::decode(recorded).features, "longrun"));
}

TEST(Features, SubleavesCountOnlyWhereTheirLeafAnnouncesThem) {
    struct Case {
        uint32_t leaf, subleaf;
        Reg reg;
        unsigned bit;
        Registers announcing;  // subleaf 0, without and with the announcement
        uint32_t announced;
        const char *name;
    };
    const Case cases[] = {
        {7, 1, Reg::eax, 4, {}, 1, "avx_vnni"},                         // 7.0 EAX: the last subleaf
        {0xF, 1, Reg::edx, 0, {}, 1u << 1, "cqm_occup_llc"},            // 0xF.0 EDX bit 1: L3 monitoring
        {0x10, 2, Reg::ecx, 2, {0, 1u << 1, 0, 0}, 1u << 2, "cdp_l2"},  // 0x10.0 EBX bit 2: L2 allocation
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool announce : {false, true}) {
            Registers zero = c.announcing;
            if (announce) (c.leaf == 7 ? zero.eax : c.leaf == 0xF ? zero.edx : zero.ebx) |= c.announced;
            Registers r{};
            reg_of(r, c.reg) = 1u << c.bit;
            const auto cpu = processor({intel(0x20), {c.leaf, 0, zero}, {c.leaf, c.subleaf, r}});
            EXPECT_EQ(has(cpuprobe::decode::decode(cpu).features, c.name), announce);
        }
    }
}

TEST(Features, VirtualSsbdGivesWayToAmdsOwnAsOnLinux) {
    // 0x80000008 EBX bit 25 (virtualized SSBD) alone, then with bit 24 (AMD's own).
    for (const uint32_t ebx : {1u << 25, 1u << 25 | 1u << 24}) {
        const auto cpu = processor({amd(1), extended(0x80000008u), {0x80000008u, 0, {0, ebx, 0, 0}}});
        const auto features = cpuprobe::decode::decode(cpu).features;
        EXPECT_TRUE(has(features, "ssbd"));
        EXPECT_EQ(has(features, "virt_ssbd"), ebx == 1u << 25);
    }
}

}  // namespace
}  // namespace cpuprobe_test
