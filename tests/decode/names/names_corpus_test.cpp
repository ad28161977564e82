// Naming the shared corpus's machines (tests/decode/corpus), as one table.
// Each machine's folder is the peer's microarchitecture family, which groups
// a die shrink with its design ("haswell" holds Broadwell parts); every
// machine must get a uarch of its folder's family, or the row says why not,
// and a codename, or the row says why there is none.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "decode/decode.h"
#include "fixtures.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CpuInfo;

// One expected row per corpus machine, found by its path. A null codename, or a uarch outside the
// folder's family, fails the test unless why is set.
struct Named {
    // Paths must be unique across the table. A duplicate fails the emplace check, and a path that
    // matches no corpus machine is reported after the loop.
    const char *path;      // under tests/decode/corpus, without ".txt"
    // The whole string is compared with the decoder's package-level uarch. The family check
    // instead reads the uarch of the first entry of core_types when there is one, so a hybrid
    // string like "Golden Cove + Gracemont" never has to be in a folder's set.
    const char *uarch;     // per kind of core, performance first: "Golden Cove + Gracemont"; "-" when none
    // Both this and the decoder's codename are shown as "(none)" when absent before comparing, so
    // a null here demands that the decoder give no codename.
    const char *codename;  // nullptr when none
    // Any non-null value lifts both the empty-codename check and the family check for its row. In
    // a row whose codename is set and whose uarch is in the family, it changes no result.
    const char *why;       // why the codename is empty, or why the uarch is not of the folder's family
};

// Reasons shared by several rows.
constexpr const char *kPartialHybrid =
    "the dump holds only the package's performance cores, so only their uarch is named";
// Used by the intel/qemu row. That folder's family is the empty set, so the row already agrees
// when the decoder gives no uarch; this reason is what lets its codename be null.
constexpr const char *kQemu =
    "QEMU's qemu64 model: a signature made up to look like a Pentium M (family 6, model 0Dh), not a processor";

// clang-format off
constexpr Named kCorpusNames[] = {
    {"amd/bobcat/amd-e-450-apu-with-radeon-hd-graphics", "Bobcat", "Zacate", nullptr},
    {"amd/bulldozer/amd-a10-6800k-apu-with-radeon-hd-graphics", "Piledriver", "Richland", nullptr},
    {"amd/bulldozer/amd-a12-9700p-radeon-r7-10-compute-cores-4c+6g", "Excavator", "Bristol Ridge", nullptr},
    {"amd/bulldozer/amd-athlon-x4-870k-quad-core-processor", "Steamroller", "Godavari", nullptr},
    {"amd/bulldozer/amd-fx-9590-eight-core-processor", "Piledriver", "Vishera", nullptr},
    {"amd/bulldozer/amd-opteron-processor-6380", "Piledriver", "Abu Dhabi", nullptr},
    {"amd/jaguar/amd-a8-6410-apu-with-amd-radeon-r5-graphics", "Puma", "Beema", nullptr},
    {"amd/k10/amd-athlon-ii-p320-dual-core-processor", "K10", "Champlain", nullptr},
    {"amd/k10/amd-athlon-x2-250-processor", "K10", "Regor", nullptr},
    {"amd/k10/amd-phenom-9500-quad-core-processor", "K10", "Agena", nullptr},
    {"amd/k10/amd-phenom-ii-x3-710-processor", "K10", "Heka", nullptr},
    {"amd/k10/amd-sempron-processor-140-processor", "K10", "Sargas", nullptr},
    {"amd/k5/amd-k5-pr166", "K5", "5k86", nullptr},
    {"amd/k6/amd-k6-iii+", "K6", nullptr, "family 5 model 0Dh is the 180 nm K6-2+ and K6-III+, for which AMD published no code name"},
    {"amd/k7/amd-athlon-xp-3200+", "K7", "Barton", nullptr},
    {"amd/k7/amd-k7-processor", "K7", "Argon", nullptr},
    {"amd/k8/amd-athlon-64-processor-3200+", "K8", "Venice", nullptr},
    {"amd/k8/amd-athlon-processor-tf-20", "K8", nullptr,
     "model 7Ch (DH-G) is sold as the mobile Sempron (Sherman) and as the Athlon Neo line (Huron); \"Athlon TF-20\" "
     "is neither brand"},
    {"amd/k8/amd-turion-64-mobile-technology-ml-34", "K8", "Lancaster", nullptr},
    {"amd/k8/dual-core-amd-opteron-processor-8220-se-octo", "K8", "Santa Rosa", nullptr},
    {"amd/zen+/amd-ryzen-7-2700x-eight-core-processor", "Zen+", "Pinnacle Ridge", nullptr},
    {"amd/zen/amd-ryzen-5-1500x-quad-core-processor", "Zen", "Summit Ridge", nullptr},
    {"amd/zen/amd-ryzen-threadripper-1920x-12-core-processor", "Zen", "Whitehaven", nullptr},
    {"amd/zen2/amd-custom-apu-0405", "Zen 2", "Van Gogh", nullptr},
    {"amd/zen2/amd-ryzen-5-3600x-6-core-processor", "Zen 2", "Matisse", nullptr},
    {"amd/zen2/amd-ryzen-7-3700x-8-core-processor", "Zen 2", "Matisse", nullptr},
    {"amd/zen2/amd-ryzen-9-3900xt-12-core-processor", "Zen 2", "Matisse", nullptr},
    {"amd/zen3+/amd-ryzen-9-6900hx-with-radeon-graphics", "Zen 3+", "Rembrandt", nullptr},
    {"amd/zen3/amd-ryzen-7-5800h-with-radeon-graphics", "Zen 3", "Cezanne", nullptr},
    {"amd/zen3/amd-ryzen-9-5900x-12-core-processor", "Zen 3", "Vermeer", nullptr},
    {"amd/zen4/amd-ryzen-7-7800x3d-8-core-processor", "Zen 4", "Raphael", nullptr},
    {"amd/zen4/amd-ryzen-9-7940h-with-radeon-780m-graphics", "Zen 4", "Phoenix", nullptr},
    {"amd/zen5/amd-ryzen-9-9950x-16-core-processor", "Zen 5", "Granite Ridge", nullptr},
    {"hygon/dhyana/hygon-c86-7185-32-core-processor", "Zen", "Dhyana", nullptr},
    {"intel/ia-32/netburst/intel-celeron-cpu-2.00ghz", "NetBurst", "Northwood", nullptr},
    {"intel/ia-32/netburst/intel-pentium-4-cpu-1700mhz", "NetBurst", "Willamette", nullptr},
    {"intel/ia-32/netburst/intel-pentium-4-cpu-3.20ghz", "NetBurst", "Prescott", nullptr},
    {"intel/ia-32/p6/intel-celeron-processor-600mhz", "Pentium M", "Banias",
     "family 6 model 9 is Banias, the first Pentium M (a Celeron without L2 here); Intel's optimization manual gives "
     "the Pentium M its own microarchitecture, apart from the P6 it came from"},
    {"intel/ia-32/p6/intel-pentium-iii-coppermine", "P6", "Coppermine", nullptr},
    {"intel/qemu/qemu-virtual-cpu-version", "-", nullptr, kQemu},
    {"intel/x86-64/core/intel-celeron-cpu-e1200", "Core", "Allendale", nullptr},
    {"intel/x86-64/core/intel-core2-cpu-x6800", "Core", "Conroe", nullptr},
    {"intel/x86-64/core/intel-core2-duo-cpu-t8100", "Core", "Penryn", nullptr},
    {"intel/x86-64/core/intel-pentium-dual-cpu-e2160", "Core", "Allendale", nullptr},
    {"intel/x86-64/core/pentium-dual-core-cpu-e5200", "Core", "Wolfdale", nullptr},
    {"intel/x86-64/cypress-cove/11th-gen-intel-core-i9-11900k", "Cypress Cove", "Rocket Lake", nullptr},
    {"intel/x86-64/golden-cove/12th-gen-intel-core-i5-12500", "Golden Cove", "Alder Lake-S", nullptr},
    {"intel/x86-64/golden-cove/12th-gen-intel-core-i9-12900k", "Golden Cove + Gracemont", "Alder Lake-S", nullptr},
    {"intel/x86-64/haswell/intel-core-i5-5250u-cpu", "Broadwell", "Broadwell", nullptr},
    {"intel/x86-64/haswell/intel-core-i7-4770-cpu", "Haswell", "Haswell", nullptr},
    {"intel/x86-64/haswell/intel-core-i7-6850k-cpu", "Broadwell", "Broadwell-E", nullptr},
    {"intel/x86-64/lion-cove/intel-core-ultra-7-265u", "Redwood Cove + Crestmont", "Arrow Lake-U",
     "Arrow Lake-U (model B5h) is Meteor Lake's design again: leaf 1AH gives its cores native model ID 2, as on "
     "Meteor Lake, where Arrow Lake-S and -H cores give 3; Redwood Cove, not Lion Cove"},
    {"intel/x86-64/nehalem/intel-core-i5-cpu-750", "Nehalem", "Lynnfield", nullptr},
    {"intel/x86-64/nehalem/intel-core-i7-cpu-q-720", "Nehalem", "Clarksfield", nullptr},
    {"intel/x86-64/netburst/intel-pentium-4-640", "NetBurst", "Prescott-2M", nullptr},
    {"intel/x86-64/netburst/intel-xeon-7020-quad", "NetBurst", "Paxville", nullptr},
    {"intel/x86-64/netburst/intel-xeon-cpu-3.40ghz-cranford-dual", "NetBurst", "Nocona", nullptr},
    {"intel/x86-64/palm-cove/intel-core-i3-8121u-cpu", "Palm Cove", "Cannon Lake", nullptr},
    {"intel/x86-64/raptor-cove/13th-gen-intel-core-i7-1365u", "Raptor Cove", "Raptor Lake-P", kPartialHybrid},
    {"intel/x86-64/raptor-cove/intel-core-i5-14600k", "Raptor Cove + Gracemont", "Raptor Lake-S", nullptr},
    {"intel/x86-64/redwood-cove/intel-core-ultra-5-125h", "Redwood Cove + Crestmont", "Meteor Lake", nullptr},
    {"intel/x86-64/sandy-bridge/intel-core-i3-3220t-cpu", "Ivy Bridge", "Ivy Bridge", nullptr},
    {"intel/x86-64/sandy-bridge/intel-core-i7-3770k-cpu", "Ivy Bridge", "Ivy Bridge", nullptr},
    {"intel/x86-64/skylake/intel-core-i3-6100-cpu", "Skylake", "Skylake", nullptr},
    {"intel/x86-64/skylake/intel-core-i5-6400t-cpu", "Skylake", "Skylake", nullptr},
    {"intel/x86-64/skylake/intel-core-i5-8350u-cpu", "Skylake", "Kaby Lake-R", nullptr},
    {"intel/x86-64/skylake/intel-core-i7-10750h-cpu", "Skylake", "Comet Lake", nullptr},
    {"intel/x86-64/skylake/intel-core-i7-7740x-cpu", "Skylake", "Kaby Lake-X", nullptr},
    {"intel/x86-64/skylake/intel-core-i7-8705g-cpu", "Skylake", "Kaby Lake-G", nullptr},
    {"intel/x86-64/skylake/intel-core-i9-10980xe-cpu", "Skylake", "Cascade Lake-X", nullptr},
    {"intel/x86-64/skylake/intel-core-m3-6y30-cpu", "Skylake", "Skylake", nullptr},
    {"intel/x86-64/skylake/intel-pentium-cpu-4425y", "Skylake", "Amber Lake", nullptr},
    {"intel/x86-64/sunny-cove/intel-core-i7-1065g7-cpu", "Sunny Cove", "Ice Lake", nullptr},
    {"intel/x86-64/willow-cove/11th-gen-intel-core-i7-1165g7", "Willow Cove", "Tiger Lake", nullptr},
    {"intel/x86-atom/airmont/intel-celeron-cpu-n3150", "Airmont", "Braswell", nullptr},
    {"intel/x86-atom/bonnell/intel-atom-cpu-d425", "Bonnell", "Pineview", nullptr},
    {"intel/x86-atom/bonnell/intel-atom-cpu-z670", "Bonnell", "Lincroft", nullptr},
    {"intel/x86-atom/goldmont-plus/intel-pentium-silver-j5040-cpu", "Goldmont Plus", "Gemini Lake", nullptr},
    {"intel/x86-atom/goldmont/intel-celeron-cpu-j3455", "Goldmont", "Apollo Lake", nullptr},
    {"intel/x86-atom/gracemont/intel-n95", "Gracemont", "Alder Lake-N", nullptr},
    {"intel/x86-atom/saltwell/intel-atom-cpu-z2460", "Saltwell", "Penwell", nullptr},
    {"intel/x86-atom/silvermont/intel-atom-cpu-c2758", "Silvermont", "Rangeley", nullptr},
    {"intel/x86-atom/silvermont/intel-celeron-cpu-n2820", "Silvermont", "Bay Trail", nullptr},
    {"intel/x86-atom/tremont/intel-celeron-n5095a", "Tremont", "Jasper Lake", nullptr},
    {"via/esther/via-c7-m-processor-1200mhz", "Esther", "Esther", nullptr},
    {"via/ezra/via-c3-ezra", "Samuel", "Ezra-T", nullptr},
    {"via/isaiah/via-nano-processor-l2200", "Isaiah", "Isaiah", nullptr},
    {"via/nehemiah/via-nehemiah", "Nehemiah", "Nehemiah", nullptr},
    {"via/samuel/via-samuel", "Samuel", "Samuel", nullptr},
    {"via/samuel2/via-samuel-2", "Samuel", "Samuel 2", nullptr},
    {"vm/amd-family-1ah-guest", "Zen 5", nullptr,
     "family 1Ah models 00h-0Fh are sold as EPYC (Turin) and Threadripper (Shimada Peak); the hypervisor's brand, "
     "\"Oxide Virtual Turin-like Processor\", is neither"},
    {"zhaoxin/lujiazui/zhaoxin-kaixian-kx-u6780a", "LuJiaZui", "LuJiaZui", nullptr},
    {"zhaoxin/yongfeng/zhaoxin-kaisheng-kh-40000", "Yongfeng", "Yongfeng", nullptr},
    {"zhaoxin/zhangjiang/zhaoxin-kaixian-zx-c+-c4580", "ZhangJiang", "ZhangJiang", nullptr},
};
// clang-format on

// The peer's microarchitecture families: each folder, and the uarches in it.
const std::map<std::string, std::set<std::string>> &folder_families() {
    // A function-local static, built on the first call and shared by every later call; the test
    // calls this twice per machine. The keys are folder paths as folder_of cuts them. An empty set
    // means the folder expects no uarch at all.
    static const std::map<std::string, std::set<std::string>> families = {
        {"amd/bobcat", {"Bobcat"}},
        {"amd/bulldozer", {"Bulldozer", "Piledriver", "Steamroller", "Excavator"}},
        {"amd/jaguar", {"Jaguar", "Puma"}},
        {"amd/k10", {"K10"}},
        {"amd/k5", {"K5"}},
        {"amd/k6", {"K6"}},
        {"amd/k7", {"K7"}},
        {"amd/k8", {"K8"}},
        {"amd/zen", {"Zen"}},
        {"amd/zen+", {"Zen+"}},
        {"amd/zen2", {"Zen 2"}},
        {"amd/zen3", {"Zen 3"}},
        {"amd/zen3+", {"Zen 3+"}},
        {"amd/zen4", {"Zen 4", "Zen 4c"}},
        {"amd/zen5", {"Zen 5", "Zen 5c"}},
        {"hygon/dhyana", {"Zen"}},
        {"intel/ia-32/netburst", {"NetBurst"}},
        {"intel/ia-32/p6", {"P6"}},
        {"intel/qemu", {}},  // an emulator's made-up signature: no uarch
        {"intel/x86-64/core", {"Core"}},
        {"intel/x86-64/cypress-cove", {"Cypress Cove"}},
        {"intel/x86-64/golden-cove", {"Golden Cove"}},
        {"intel/x86-64/haswell", {"Haswell", "Broadwell"}},
        {"intel/x86-64/lion-cove", {"Lion Cove"}},
        {"intel/x86-64/nehalem", {"Nehalem", "Westmere"}},
        {"intel/x86-64/netburst", {"NetBurst"}},
        {"intel/x86-64/palm-cove", {"Palm Cove"}},
        {"intel/x86-64/raptor-cove", {"Raptor Cove"}},
        {"intel/x86-64/redwood-cove", {"Redwood Cove"}},
        {"intel/x86-64/sandy-bridge", {"Sandy Bridge", "Ivy Bridge"}},
        {"intel/x86-64/skylake", {"Skylake"}},
        {"intel/x86-64/sunny-cove", {"Sunny Cove"}},
        {"intel/x86-64/willow-cove", {"Willow Cove"}},
        {"intel/x86-atom/airmont", {"Airmont"}},
        {"intel/x86-atom/bonnell", {"Bonnell"}},
        {"intel/x86-atom/goldmont", {"Goldmont"}},
        {"intel/x86-atom/goldmont-plus", {"Goldmont Plus"}},
        {"intel/x86-atom/gracemont", {"Gracemont"}},
        {"intel/x86-atom/saltwell", {"Saltwell"}},
        {"intel/x86-atom/silvermont", {"Silvermont"}},
        {"intel/x86-atom/tremont", {"Tremont"}},
        {"via/esther", {"Esther"}},
        {"via/ezra", {"Samuel"}},  // Ezra keeps the Samuel core's design, in 0.13 um
        {"via/isaiah", {"Isaiah"}},
        {"via/nehemiah", {"Nehemiah"}},
        {"via/samuel", {"Samuel"}},
        {"via/samuel2", {"Samuel"}},
        {"vm", {"Zen 5"}},  // a guest shown the host's family 1Ah model 02h signature
        {"zhaoxin/lujiazui", {"LuJiaZui"}},
        {"zhaoxin/yongfeng", {"Yongfeng"}},
        {"zhaoxin/zhangjiang", {"ZhangJiang"}},
    };
    // Returns a reference to the one static map, so the find() and end() taken from separate calls
    // in the test refer to the same container.
    return families;
}

// Keeps everything before the last '/': "amd/k10/amd-athlon-x2-250-processor" gives "amd/k10", and
// "vm/amd-family-1ah-guest" gives "vm". A path with no slash makes rfind return npos, and substr
// then returns the whole path.
std::string folder_of(const std::string &path) { return path.substr(0, path.rfind('/')); }

// Matches the corpus and the table both ways: every machine needs a row and every row a machine.
// Each machine is decoded once, its names are compared with the row, and its main uarch is checked
// against the folder's family.
TEST(NamesCorpus, EveryMachineGetsItsRowsNames) {
    // Matches are erased from this map as machines claim them, so whatever remains after the loop
    // is a row with no machine.
    std::map<std::string, const Named *> rows;
    // emplace returns false for a path already present. The first row is kept, and the repeat is
    // reported without stopping the loop.
    for (const Named &row : kCorpusNames) EXPECT_TRUE(rows.emplace(row.path, &row).second) << "twice: " << row.path;

    // These counters only feed the printed summary and never fail the test. A row excused by why
    // does not count as in_family.
    unsigned named = 0, in_family = 0;
    for (std::size_t i = 0; i < kCorpusMachineCount; ++i) {
        const CorpusMachine &machine = kCorpusMachines[i];
        // Every failure raised in this iteration, including the ASSERT below, carries the
        // machine's path.
        SCOPED_TRACE(machine.path);
        const auto row = rows.find(machine.path);
        // Decoding comes before the row lookup so that a machine without a row can still print its
        // decoded names in the failure message.
        const CpuInfo info = cpuprobe::decode::decode(corpus_dump(machine));
        // "-" stands for no uarch, the same convention the table uses, so an absent uarch compares
        // equal to a "-" row.
        const std::string uarch = info.uarch.value_or("-");
        const std::optional<std::string> codename = info.codename;
        if (row == rows.end()) {
            // The message is a ready-to-paste table line. It repeats the decoder's own uarch and
            // codename, writes nullptr when there is no codename, and always writes nullptr for
            // why.
            ADD_FAILURE() << "no row, add: {\"" << machine.path << "\", \"" << uarch << "\", "
                          << (codename ? "\"" + *codename + "\"" : "nullptr") << ", nullptr},";
            // Skipping here also skips the family check, so a machine without a row is reported
            // only once.
            continue;
        }
        // The reference points into kCorpusNames, not into the map, so it stays valid after the
        // erase below.
        const Named &expected = *row->second;
        rows.erase(row);
        // std::string against const char*: the contents are compared, not the pointers.
        EXPECT_EQ(uarch, expected.uarch);
        EXPECT_EQ(codename.value_or("(none)"), expected.codename ? expected.codename : "(none)");
        // Checked for every row, whether or not the decoder gave a codename.
        EXPECT_TRUE(expected.codename || expected.why) << "an empty codename needs its reason";
        // Counts codenames the decoder produced, not codenames written in rows.
        if (codename) ++named;

        // The uarch of the performance cores (of every core elsewhere) is of
        // the folder's family, or the row says why not.
        const auto family = folder_families().find(folder_of(machine.path));
        // An ASSERT, so the first folder missing from folder_families ends the whole test. Later
        // machines and the leftover-row check then do not run.
        ASSERT_NE(family, folder_families().end()) << "a folder without a family: " << folder_of(machine.path);
        // The first core type's uarch when core_types is non-empty, otherwise the package uarch.
        const std::optional<std::string> &main = info.core_types.empty() ? info.uarch : info.core_types.front().uarch;
        const std::string first = main.value_or("-");
        // Agrees when the uarch is in the folder's set, or when the set is empty and there is no
        // uarch at all. For example, intel/qemu has an empty set and no uarch, so it agrees. "-"
        // is in no set, so a machine without a uarch in a non-empty folder disagrees. The Arrow
        // Lake-U row's "Redwood Cove" is not in lion-cove's {"Lion Cove"}, so that row relies on
        // its why.
        const bool agrees = family->second.count(first) != 0 || (family->second.empty() && !main);
        if (agrees) ++in_family;
        // Fails only when the uarch disagrees and the row gives no reason.
        EXPECT_TRUE(agrees || expected.why) << first << " is not of the folder's family";
    }
    // Rows still in the map were claimed by no corpus machine.
    for (const auto &[path, row] : rows) ADD_FAILURE() << "a row without a machine: " << path;
    // Printed on every run, pass or fail, as a tally of the whole corpus.
    std::printf("corpus names: %zu machines, %u in their folder's family, %u with a codename\n", kCorpusMachineCount,
                in_family, named);
}

}  // namespace
}  // namespace cpuprobe_test
