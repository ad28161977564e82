// The per-processor map (CpuInfo::processors): each logical processor's
// package, core, die and core type, and which copy of each cache it uses.
// On whole machines made leaf by leaf (tests/report/machines/make_dumps.py),
// where the APIC ID layout says independently of the decoder who shares
// what: processors share a copy exactly when their APIC IDs agree above the
// cache's sharing width, and the copies agree with the counted `shared_by`
// and `instances`. A dump of one processor places nothing and tells no
// copy; processors out of reach take their core's caches and give no APIC ID.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "decode/decode.h"
#include "fixtures.h"
#include "report/phrases.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CacheUse;
using cpuprobe::CpuInfo;
using cpuprobe::ProcessorPlace;

// A cache by its name and the core type of a processor that uses it, and
// the APIC ID bits below its copies: IDs that agree above them share one.
struct Sharing {
    std::string core_type;  // "" on parts that are not hybrid
    std::string cache;      // as report::cache_name gives it
    unsigned id_bits;
};

struct MapCase {
    const char *name;
    std::string_view dump;
    unsigned processors, packages, cores;  // cores in the whole machine
    unsigned package_bits;                 // APIC ID bits below the package
    std::vector<Sharing> sharing;          // every cache of every kind of processor
};

const std::vector<MapCase> kCases = {
    {"xeon 2s",
     k_xeon_e5_2620v4_2s,
     32,
     2,
     16,
     5,
     {{"", "L1d 32 KiB", 1}, {"", "L1i 32 KiB", 1}, {"", "L2 256 KiB", 1}, {"", "L3 20 MiB", 5}}},
    {"epyc 2s",
     k_epyc_7262_2s,
     32,
     2,
     16,
     7,
     {{"", "L1d 32 KiB", 1}, {"", "L1i 32 KiB", 1}, {"", "L2 512 KiB", 1}, {"", "L3 16 MiB", 3}}},
    {"raptor lake",
     k_core_i5_13600k,
     20,
     1,
     14,
     7,
     {{"performance", "L1d 48 KiB", 1},
      {"performance", "L1i 32 KiB", 1},
      {"performance", "L2 2 MiB", 1},
      {"performance", "L3 24 MiB", 7},
      {"efficiency", "L1d 32 KiB", 1},
      {"efficiency", "L1i 64 KiB", 1},
      {"efficiency", "L2 4 MiB", 3},
      {"efficiency", "L3 24 MiB", 7}}},
    // The performance cores' L2 and the efficiency modules' are alike in
    // shape (2 MiB, 16 ways) but not the same caches; the low-power cores
    // have no L3.
    {"meteor lake",
     k_core_ultra_7_155h,
     22,
     1,
     16,
     7,
     {{"performance", "L1d 48 KiB", 1},
      {"performance", "L1i 64 KiB", 1},
      {"performance", "L2 2 MiB", 1},
      {"performance", "L3 24 MiB", 7},
      {"efficiency", "L1d 32 KiB", 1},
      {"efficiency", "L1i 64 KiB", 1},
      {"efficiency", "L2 2 MiB", 3},
      {"efficiency", "L3 24 MiB", 7},
      {"low-power efficiency", "L1d 32 KiB", 1},
      {"low-power efficiency", "L1i 64 KiB", 1},
      {"low-power efficiency", "L2 2 MiB", 3}}},
    {"strix point",
     k_ryzen_ai_9_hx_370,
     24,
     1,
     12,
     5,
     {{"performance", "L1d 48 KiB", 1},
      {"performance", "L1i 32 KiB", 1},
      {"performance", "L2 1 MiB", 1},
      {"performance", "L3 16 MiB", 3},
      {"efficiency", "L1d 48 KiB", 1},
      {"efficiency", "L1i 32 KiB", 1},
      {"efficiency", "L2 1 MiB", 1},
      {"efficiency", "L3 8 MiB", 4}}},
};

TEST(ProcessorMap, PlacesEveryProcessorAndEachCacheCopyByItsApicIds) {
    for (const MapCase &c : kCases) {
        SCOPED_TRACE(c.name);
        const CpuInfo info = cpuprobe::decode::decode(read_machine(c.dump, c.name));
        ASSERT_EQ(info.processors.size(), c.processors);
        EXPECT_EQ(info.packages, c.packages);

        std::map<uint32_t, unsigned> package_of_id;  // APIC ID >> package bits -> package
        std::set<std::pair<unsigned, unsigned>> cores;
        // (cache index, copy) -> the APIC blocks of its sharers; (cache
        // index, block) -> its copies: each must be one.
        std::map<std::pair<std::size_t, unsigned>, std::set<uint32_t>> blocks_of_copy;
        std::map<std::pair<std::size_t, uint32_t>, std::set<unsigned>> copies_of_block;
        std::map<std::pair<std::size_t, unsigned>, unsigned> sharers;
        for (std::size_t i = 0; i < info.processors.size(); ++i) {
            const ProcessorPlace &p = info.processors[i];
            SCOPED_TRACE("processor " + std::to_string(p.number));
            EXPECT_EQ(p.number, i);
            EXPECT_TRUE(p.read);
            ASSERT_TRUE(p.apic_id && p.package && p.core);
            EXPECT_FALSE(p.die);  // neither Intel's leaves nor Zen's tell dies
            const auto package = package_of_id.emplace(*p.apic_id >> c.package_bits, *p.package).first->second;
            EXPECT_EQ(package, *p.package) << "packages follow the APIC IDs";
            cores.insert({*p.package, *p.core});
            EXPECT_EQ(p.core_type.has_value(), !info.core_types.empty());

            std::set<std::string> expected, seen;
            for (const Sharing &s : c.sharing) {
                if (s.core_type == p.core_type.value_or("")) expected.insert(s.cache);
            }
            for (const CacheUse &use : p.caches) {
                ASSERT_LT(use.cache, info.caches.size());
                const std::string name = cpuprobe::report::cache_name(info.caches[use.cache]);
                seen.insert(name);
                ASSERT_TRUE(use.copy) << name;
                const auto rule = std::find_if(c.sharing.begin(), c.sharing.end(), [&](const Sharing &s) {
                    return s.cache == name && s.core_type == p.core_type.value_or("");
                });
                ASSERT_NE(rule, c.sharing.end()) << name;
                const uint32_t block = *p.apic_id >> rule->id_bits;
                blocks_of_copy[{use.cache, *use.copy}].insert(block);
                copies_of_block[{use.cache, block}].insert(*use.copy);
                ++sharers[{use.cache, *use.copy}];
            }
            EXPECT_EQ(seen, expected);
        }
        EXPECT_EQ(cores.size(), c.cores);
        for (const auto &[copy, blocks] : blocks_of_copy) {
            EXPECT_EQ(blocks.size(), 1u) << "copy " << copy.second << " of cache " << copy.first;
        }
        for (const auto &[block, copies] : copies_of_block) {
            EXPECT_EQ(copies.size(), 1u) << "APIC block " << block.second << " of cache " << block.first;
        }
        // The copies agree with the counts: as many sharers on each as
        // `shared_by`, as many copies in the machine as `instances` per package.
        std::map<std::size_t, unsigned> copies;
        for (const auto &[copy, n] : sharers) {
            ++copies[copy.first];
            if (info.caches[copy.first].shared_by) {
                EXPECT_EQ(n, *info.caches[copy.first].shared_by);
            }
        }
        for (const auto &[cache, n] : copies) {
            if (info.caches[cache].instances) {
                EXPECT_EQ(n, *info.caches[cache].instances * c.packages);
            }
        }
    }
}

// One processor of a machine of many: no place, no copy, its caches still listed.
TEST(ProcessorMap, OneProcessorOfAMachinePlacesNothing) {
    const CpuInfo info = cpuprobe::decode::decode(read_machine(k_amd_epyc_7742));
    ASSERT_EQ(info.processors.size(), 1u);
    const ProcessorPlace &p = info.processors[0];
    EXPECT_TRUE(p.apic_id);
    EXPECT_FALSE(p.package || p.die || p.core || p.core_type);
    EXPECT_EQ(p.caches.size(), info.caches.size());
    for (const CacheUse &use : p.caches) EXPECT_FALSE(use.copy);
}

// As a live run on Linux gives it: the operating system's placement with
// dies, and the second threads of four cores out of reach. Those take their
// core's caches (the same copies as its first thread) and give no APIC ID.
TEST(ProcessorMap, TheOperatingSystemsPlacementGivesDiesAndPlacesProcessorsOutOfReach) {
    cpuprobe::Machine machine = read_machine(k_xeon_e5_2620v4_2s);
    for (unsigned n = 0; n < machine.processors.size(); ++n) {
        // The dump's order: first threads of package 0's cores, of package
        // 1's, then the second threads; four cores to a die here.
        const unsigned package = (n / 8) % 2, core = n % 8;
        machine.processors[n].placement = cpuprobe::Placement(0, package, core, core / 4);
        if (n >= 16 && n < 20) machine.processors[n].cpuid = {};
    }
    const CpuInfo info = cpuprobe::decode::decode(machine);
    ASSERT_EQ(info.processors.size(), 32u);
    for (unsigned n = 0; n < 32; ++n) {
        const ProcessorPlace &p = info.processors[n];
        SCOPED_TRACE("processor " + std::to_string(n));
        EXPECT_EQ(p.read, n < 16 || n >= 20);
        EXPECT_EQ(p.apic_id.has_value(), p.read);
        EXPECT_EQ(p.die, (n % 8) / 4);
        EXPECT_EQ(p.package, (n / 8) % 2);
        const ProcessorPlace &sibling = info.processors[n < 16 ? n + 16 : n - 16];
        EXPECT_EQ(p.core, sibling.core);
        ASSERT_EQ(p.caches.size(), sibling.caches.size());
        for (std::size_t k = 0; k < p.caches.size(); ++k) {
            EXPECT_EQ(p.caches[k].cache, sibling.caches[k].cache);
            EXPECT_TRUE(p.caches[k].copy);
            EXPECT_EQ(p.caches[k].copy, sibling.caches[k].copy);
        }
    }
}

}  // namespace
}  // namespace cpuprobe_test
