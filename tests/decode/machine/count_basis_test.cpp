// Every count with its basis, on machines made leaf by leaf: the operating
// system's placement, the APIC IDs of a dump that holds every logical
// processor its machine had, what one processor declares, the maximum its
// ID fields give, or nothing; and each way a dump shows it was cut short.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "decode/decode.h"
#include "expected_caches.h"
#include "fixtures.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CpuInfo;
using cpuprobe::Machine;
using cpuprobe::Placement;
using cpuprobe::RecordedCpuid;
using cpuprobe::TopologyBasis;

enum : unsigned { kSmt = 1, kCore = 2, kDie = 5 };  // level types of leaves 0xB and 0x1F

struct Level {
    unsigned type, shift, count;
};

// A processor whose leaf 0xB (or 0x1F) lists `levels`, with `apic` as its
// x2APIC ID, and whose leaf 1 gives HTT and `max_ids` logical processor IDs.
RecordedCpuid leveled(const char (&vendor)[13], uint32_t signature, uint32_t apic, unsigned max_ids,
                      const std::vector<Level> &levels, uint32_t leaf = 0xB) {
    RecordedCpuid cpu = processor({leaf0(vendor, leaf), {1, 0, {signature, apic << 24 | max_ids << 16, 0, kHtt}}});
    for (uint32_t sub = 0; sub < levels.size(); ++sub) {
        cpu.set(leaf, sub, {levels[sub].shift, levels[sub].count, sub | levels[sub].type << 8, apic});
    }
    return cpu;
}

// A processor before leaf 0xB: leaf 1's HTT and maximum IDs, and leaf 4's
// maximum core IDs where `max_cores` is given (a data cache in subleaf 0).
RecordedCpuid legacy(const char (&vendor)[13], uint32_t max_leaf, uint32_t apic, bool htt, unsigned max_ids,
                     std::optional<unsigned> max_cores) {
    RecordedCpuid cpu =
        processor({leaf0(vendor, max_leaf), {1, 0, {0x000006FB, apic << 24 | max_ids << 16, 0, htt ? kHtt : 0}}});
    if (max_cores) cpu.set(4, 0, {(*max_cores - 1) << 26 | 0x121, 0x01C0003F, 0x3F, 0});
    return cpu;
}

// A dump of the processors given, numbered 0, 1, ... unless `numbers` says otherwise.
Machine dump(const std::vector<RecordedCpuid> &cpus, std::vector<unsigned> numbers = {}) {
    Machine machine;
    for (std::size_t i = 0; i < cpus.size(); ++i) {
        machine.processors.push_back({cpus[i], numbers.empty() ? unsigned(i) : numbers[i], std::nullopt});
    }
    return machine;
}

// The same processor at each APIC ID.
template <typename Make>
std::vector<RecordedCpuid> at(std::vector<uint32_t> apic_ids, Make make) {
    std::vector<RecordedCpuid> cpus;
    for (uint32_t id : apic_ids) cpus.push_back(make(id));
    return cpus;
}

// Pentium Gold G5400-like: leaf 0xB as shipped (2 threads per core, 8 per
// package), of which 2 cores with 2 threads each are enabled.
RecordedCpuid gold(uint32_t apic) {
    return leveled("GenuineIntel", 0x000906EA, apic, 16, {{kSmt, 1, 2}, {kCore, 4, 8}});
}
// AMD Zen 2: leaf 0xB counts the processors present, 12 of them.
RecordedCpuid zen2(uint32_t apic) {
    return leveled("AuthenticAMD", 0x00870F10, apic, 12, {{kSmt, 1, 2}, {kCore, 4, 12}});
}
// Zhaoxin KX-7000-like: leaf 0x1F's die level counts 96 beside 64 IDs in leaf 1.
RecordedCpuid kx7000(uint32_t apic) {
    return leveled("CentaurHauls", 0x000607B1, apic, 64, {{kSmt, 0, 1}, {kCore, 3, 8}, {kDie, 7, 96}}, 0x1F);
}
// ARM machines' x86 emulation: an unknown vendor, HTT with 8 IDs, no leaf 4.
RecordedCpuid emulated(uint32_t apic) { return legacy("Virtual CPU ", 0xD, apic, true, 8, std::nullopt); }

struct Row {
    const char *name;
    Machine machine;
    std::optional<TopologyBasis> basis;
    std::optional<unsigned> packages, cores, logical;
};

TEST(CountBasis, EachSourceGivesItsCountsAndNoneGuesses) {
    constexpr auto none = std::nullopt;
    constexpr auto apic = TopologyBasis::apic_ids, declared = TopologyBasis::declared;
    constexpr auto maximum = TopologyBasis::maximum;
    Machine no_leaf1 = dump({processor({intel(0xB), {0xB, 0, {1, 2, 0x100, 0}}})});
    // clang-format off
    const Row rows[] = {
        // A whole machine's dump: its APIC IDs decide, even below what leaf 0xB declares.
        {"cores switched off: 2 of 4, both threads each", dump(at({0, 1, 2, 3}, gold)), apic, 1u, 2u, 4u},
        {"Hyper-Threading off: first threads alone", dump(at({0, 2, 4, 6}, gold)), apic, 1u, 4u, 4u},
        {"per-core Hyper-Threading: some cores one thread", dump(at({0, 1, 2, 4, 6, 7}, gold)), apic, 1u, 4u, 6u},
        {"two packages", dump(at({0, 1, 2, 3, 16, 17, 18, 19}, gold)), apic, 2u, 2u, 4u},
        // A dump cut short: what one processor declares.
        {"one section", dump(at({0}, gold)), declared, none, 4u, 8u},
        {"a core seen only through its second thread", dump(at({0, 1, 3}, gold)), declared, none, 4u, 8u},
        {"a gap in the dump's numbers", dump(at({0, 1, 2, 3}, gold), {0, 1, 2, 4}), declared, none, 4u, 8u},
        {"an APIC ID twice", dump(at({0, 1, 1, 2}, gold)), declared, none, 4u, 8u},
        {"a package seen through one processor", dump(at({0, 1, 16}, gold)), declared, none, 4u, 8u},
        {"AMD counts what is present: 10 of 12", dump(at({0, 1, 2, 3, 4, 5, 8, 9, 10, 11}, zen2)),
         declared, none, 6u, 12u},
        {"AMD, all 12", dump(at({0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13}, zen2)), apic, 1u, 6u, 12u},
        // Only the package level is the package.
        {"KX-7000, every processor", dump(at({0, 1, 2, 3, 4, 5, 6, 7}, kx7000)), apic, 1u, 8u, 8u},
        {"KX-7000, one section: the die level is not the package", dump(at({0}, kx7000)), none, none, none, none},
        // Before leaf 0xB: maximum ID counts, as Linux takes them.
        {"Core 2 Quad-like, one section", dump({legacy("GenuineIntel", 0xA, 0, true, 4, 4u)}), maximum, none, 4u, 4u},
        {"Pentium 4 with HT, no leaf 4", dump({legacy("GenuineIntel", 2, 0, true, 2, none)}), maximum, none, 1u, 2u},
        {"leaf 4 hidden by a firmware limit", dump({legacy("GenuineIntel", 3, 0, true, 16, none)}),
         maximum, none, none, 16u},
        {"no HTT: one logical processor", dump({legacy("GenuineIntel", 4, 0, false, 0, 1u)}), declared, none, 1u, 1u},
        {"Core 2 Quad-like, every processor", dump({legacy("GenuineIntel", 0xA, 0, true, 4, 4u),
                                                    legacy("GenuineIntel", 0xA, 1, true, 4, 4u),
                                                    legacy("GenuineIntel", 0xA, 2, true, 4, 4u),
                                                    legacy("GenuineIntel", 0xA, 3, true, 4, 4u)}), apic, 1u, 4u, 4u},
        // A vendor the decoder does not know: nothing splits cores from threads.
        {"unknown vendor, one section", dump(at({0}, emulated)), maximum, none, none, 8u},
        {"unknown vendor, every processor", dump(at({0, 1, 2, 3, 4, 5, 6, 7}, emulated)), apic, 1u, none, 8u},
        {"unknown vendor without HTT", dump({legacy("Virtual CPU ", 0xD, 0, false, 0, none)}), none, none, none, none},
        // Missing leaves give nothing.
        {"no leaf 1 in the dump", no_leaf1, none, none, none, none},
        {"leaf 0 alone", dump({processor({intel(0)})}), none, none, none, none},
    };
    // clang-format on
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const CpuInfo info = cpuprobe::decode::decode(row.machine);
        SCOPED_TRACE(describe(info));
        EXPECT_EQ(info.topology_basis, row.basis);
        EXPECT_EQ(info.packages, row.packages);
        EXPECT_EQ(info.cores, row.cores);
        EXPECT_EQ(info.logical_processors, row.logical);
        EXPECT_EQ(info.processors_read, row.machine.processors.size());
    }
}

// Leaves 0x80000002-4 spelling `text`, NUL-padded to 48 bytes.
void set_brand(RecordedCpuid &cpu, std::string text) {
    text.resize(48, '\0');
    uint32_t words[12] = {};
    for (std::size_t i = 0; i < 48; ++i) words[i / 4] |= uint32_t(static_cast<unsigned char>(text[i])) << 8 * (i % 4);
    for (uint32_t leaf = 0; leaf < 3; ++leaf) {
        const uint32_t *w = words + 4 * leaf;
        cpu.set(0x80000002u + leaf, 0, {w[0], w[1], w[2], w[3]});
    }
}

TEST(CountBasis, WithoutLeaf1NothingIsSaidOfTheSignatureOrTheFeatures) {
    // Leaf 0 promises leaves up to 0Dh and a brand; the dump holds none of leaf 1.
    RecordedCpuid cpu = processor({intel(0xD), extended(0x80000004u)});
    set_brand(cpu, "Genuine Intel(R) CPU 0000 @ 2.00GHz");
    const CpuInfo info = cpuprobe::decode::decode(cpu);
    SCOPED_TRACE(describe(info));
    EXPECT_EQ(info.brand, "Genuine Intel(R) CPU 0000 @ 2.00GHz");
    EXPECT_FALSE(info.family || info.model || info.stepping);
    EXPECT_FALSE(info.cores || info.logical_processors || info.topology_basis);
    EXPECT_TRUE(info.features.empty());
    EXPECT_FALSE(info.hypervisor_present);
}

// Processors as the operating system lists them: `read` says which were read.
Machine placed(const Machine &all, const std::vector<Placement> &placement, const std::vector<bool> &read) {
    Machine machine = all;
    for (std::size_t i = 0; i < machine.processors.size(); ++i) {
        machine.processors[i].placement = placement[i];
        if (!read[i]) machine.processors[i].cpuid = RecordedCpuid{};
    }
    return machine;
}

TEST(CountBasis, TheOperatingSystemCountsProcessorsOutOfReach) {
    // Four cores of two threads (APIC IDs 0-7, leaf 4 L1d per core, L3 per
    // package); the OS lists all eight, the process reads only some.
    const auto quad = [](uint32_t apic) {
        RecordedCpuid cpu = leveled("GenuineIntel", 0x000906EA, apic, 16, {{kSmt, 1, 2}, {kCore, 3, 8}});
        cpu.set(4, 0, {0x1C004121, 0x01C0003F, 0x3F, 0});    // L1d 32 KB, 2 IDs share it
        cpu.set(4, 1, {0x1C03C163, 0x02C0003F, 0x1FFF, 6});  // L3 8 MB, 16 IDs share it
        return cpu;
    };
    const Machine all = dump(at({0, 1, 2, 3, 4, 5, 6, 7}, quad));
    std::vector<Placement> placement;
    for (unsigned i = 0; i < 8; ++i) placement.push_back({0, 0, i / 2});
    // clang-format off
    const struct {
        const char *name;
        std::vector<bool> read;
        std::vector<unsigned> unread;
    } cases[] = {
        {"all read", {true, true, true, true, true, true, true, true}, {}},
        {"taskset -c 2", {false, false, true, false, false, false, false, false}, {0, 1, 3, 4, 5, 6, 7}},
        {"taskset -c 0-3", {true, true, true, true, false, false, false, false}, {4, 5, 6, 7}},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CpuInfo info = cpuprobe::decode::decode(placed(all, placement, c.read));
        SCOPED_TRACE(describe(info));
        EXPECT_EQ(info.topology_basis, TopologyBasis::os);
        EXPECT_EQ(info.packages, 1u);
        EXPECT_EQ(info.cores, 4u);
        EXPECT_EQ(info.logical_processors, 8u);
        EXPECT_EQ(info.processors_read, 8u - c.unread.size());
        EXPECT_EQ(info.unread_processors, c.unread);
        // The whole machine's sharing, whichever processors were read.
        expect_caches(info.caches, {shared(1, D, 2, 4), shared(3, U, 8, 1)});
    }
    // Without a placement for every processor listed, the OS does not count.
    Machine partly = placed(all, placement, {false, false, true, true, true, true, true, true});
    partly.processors[0].placement.reset();
    const CpuInfo info = cpuprobe::decode::decode(partly);
    EXPECT_EQ(info.topology_basis, TopologyBasis::declared) << describe(info);
}

TEST(CountBasis, AHybridPartOutOfReachKeepsTheKindsItCannotSee) {
    // Core i9-12900K: the process reaches only the performance cores'
    // threads (the first 16); the OS still counts all 24, but no read
    // processor tells the efficiency cores' caches or kind.
    const Machine dump = corpus_dump("intel/x86-64/golden-cove/12th-gen-intel-core-i9-12900k");
    ASSERT_EQ(dump.processors.size(), 24u);
    std::vector<Placement> placement;
    std::vector<bool> read;
    for (unsigned i = 0; i < 24; ++i) {
        placement.push_back({0, 0, i < 16 ? i / 2 : i - 8});
        read.push_back(i < 16);
    }
    const CpuInfo info = cpuprobe::decode::decode(placed(dump, placement, read));
    SCOPED_TRACE(describe(info));
    EXPECT_EQ(info.topology_basis, TopologyBasis::os);
    EXPECT_EQ(info.cores, 16u);
    EXPECT_EQ(info.logical_processors, 24u);
    ASSERT_EQ(info.core_types.size(), 1u);
    expect_core_type(info.core_types[0], {"performance", std::nullopt, std::nullopt, std::nullopt});
}

}  // namespace
}  // namespace cpuprobe_test
