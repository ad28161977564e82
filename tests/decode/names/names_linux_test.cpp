// The name tables against Linux's lists: every Intel model Linux names
// (linux_intel_family.txt), we name, and where Linux says what its cores are,
// our microarchitecture is the same, on hybrid parts for each kind of core;
// every AMD model of families 17h-1Ah we name is of the Zen generation Linux
// gives it (linux_amd_zen.txt), and each of Linux's ranges has a model we
// name. Where we differ, a record says why; a record that stops applying
// fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "decode/names/processor_name.h"
#include "embedded_dumps.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::decode::name_processor;
using cpuprobe::decode::NameQuery;

struct LinuxModel {
    unsigned family = 0, model = 0;
    std::string name;
    std::string core, atom_core;  // atom_core on hybrid parts only; core "?" when Linux names none
};

std::vector<LinuxModel> linux_models() {
    std::vector<LinuxModel> out;
    std::istringstream text{std::string(k_linux_intel_family)};
    for (std::string line; std::getline(text, line);) {
        if (line.empty() || line[0] == '#') continue;
        LinuxModel m;
        char name[64] = {};
        int used = 0;
        EXPECT_EQ(std::sscanf(line.c_str(), "%u %x %63[A-Z0-9_]: %n", &m.family, &m.model, name, &used), 3) << line;
        m.name = name;
        const std::string cores = line.substr(static_cast<std::size_t>(used));
        const auto slash = cores.find(" / ");
        m.core = cores.substr(0, slash);
        if (slash != std::string::npos) m.atom_core = cores.substr(slash + 3);
        out.push_back(m);
    }
    return out;
}

// "Sky Lake" and "Skylake" are one name.
std::string folded(const std::string &name) {
    std::string out;
    for (const char c : name) {
        if (c != ' ') out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    return out;
}

constexpr uint8_t kOneKind = 0, kCore = 0x40, kAtom = 0x20;  // leaf 0x1A core types

// The microarchitectures our table gives a model, over every stepping, for
// one kind of core, and on hybrid parts every native model ID a core of that
// kind reports (none, Crestmont's 2, Skymont's 3).
std::set<std::string> our_uarchs(unsigned family, unsigned model, uint8_t core_type) {
    std::set<std::string> out;
    for (unsigned stepping = 0; stepping < 16; ++stepping) {
        for (const std::optional<uint32_t> native :
             {std::optional<uint32_t>{}, std::optional<uint32_t>{2u}, std::optional<uint32_t>{3u}}) {
            NameQuery q;
            q.vendor_id = "GenuineIntel";
            q.family = family;
            q.model = model;
            q.stepping = stepping;
            if (core_type != kOneKind) {
                q.intel_hybrid = true;
                q.intel_core_type = core_type;
                q.intel_native_model = native;
            }
            if (const auto uarch = name_processor(q).uarch) out.insert(*uarch);
        }
    }
    return out;
}

// Where our name differs from Linux's comment, and why.
const std::map<std::pair<std::string, std::string>, const char *> kDifferences = {
    {{"RAPTORLAKE", "Enhanced Gracemont"},
     "Intel calls Raptor Lake's E-cores Gracemont; Linux's \"Enhanced\" is no separate core"},
    {{"ARROWLAKE_H", "Skymont"},
     "its low-power island's E-cores are Crestmont (leaf 1AH native model 2); Linux names the others"},
    {{"XEON_PHI_KNM", "Knights Mill"},
     "Knights Mill is the product; its cores are Knights Landing's with the AVX-512 4FMAPS and 4VNNIW "
     "instructions added"},
};

TEST(NamesAgainstLinux, EveryModelLinuxListsIsNamedAsLinuxNamesItsCores) {
    const std::vector<LinuxModel> models = linux_models();
    ASSERT_GE(models.size(), 90u) << "the fixture reads";
    std::set<std::pair<std::string, std::string>> differed;
    for (const LinuxModel &m : models) {
        SCOPED_TRACE(m.name);
        // Named at all: as one kind of core, or as either kind of a hybrid.
        bool named = false;
        for (const uint8_t kind : {kOneKind, kCore, kAtom})
            named = named || !our_uarchs(m.family, m.model, kind).empty();
        EXPECT_TRUE(named) << "no row names family " << m.family << " model " << std::hex << m.model;

        const bool hybrid = !m.atom_core.empty();
        const std::pair<uint8_t, const std::string *> kinds[] = {{hybrid ? kCore : kOneKind, &m.core},
                                                                 {kAtom, &m.atom_core}};
        for (const auto &[core_type, linux_core] : kinds) {
            if (*linux_core == "?" || (core_type == kAtom && !hybrid)) continue;
            const std::set<std::string> ours = our_uarchs(m.family, m.model, core_type);
            EXPECT_FALSE(ours.empty()) << "no microarchitecture for Linux's " << *linux_core;
            for (const std::string &uarch : ours) {
                if (folded(uarch) == folded(*linux_core)) continue;
                const auto record = kDifferences.find({m.name, *linux_core});
                if (record != kDifferences.end()) {
                    differed.insert(record->first);
                    continue;
                }
                ADD_FAILURE() << "ours " << uarch << ", Linux " << *linux_core;
            }
        }
    }
    for (const auto &[key, why] : kDifferences) {
        EXPECT_TRUE(differed.count(key)) << key.first << ": recorded, but no longer differs (" << why << ")";
    }
}

struct ZenRange {
    unsigned family, first, last, generation;
};

std::vector<ZenRange> linux_zen_ranges() {
    std::vector<ZenRange> out;
    std::istringstream text{std::string(k_linux_amd_zen)};
    for (std::string line; std::getline(text, line);) {
        if (line.empty() || line[0] == '#') continue;
        ZenRange r{};
        EXPECT_EQ(std::sscanf(line.c_str(), "%x %x %x %u", &r.family, &r.first, &r.last, &r.generation), 4) << line;
        out.push_back(r);
    }
    return out;
}

// "Zen" and "Zen+" are generation 1, "Zen 3+" 3, "Zen 4c" 4; 0 for no Zen.
unsigned zen_generation(const std::string &uarch) {
    if (uarch == "Zen" || uarch == "Zen+") return 1;
    unsigned generation = 0;
    return std::sscanf(uarch.c_str(), "Zen %u", &generation) == 1 ? generation : 0;
}

// The microarchitectures our table gives an AMD model, over every stepping
// and kind of core.
std::set<std::string> our_amd_uarchs(unsigned family, unsigned model) {
    std::set<std::string> out;
    for (unsigned stepping = 0; stepping < 16; ++stepping) {
        for (const std::optional<uint8_t> core_type :
             {std::optional<uint8_t>{}, std::optional<uint8_t>{0}, std::optional<uint8_t>{1}}) {
            NameQuery q;
            q.vendor_id = "AuthenticAMD";
            q.family = family;
            q.model = model;
            q.stepping = stepping;
            q.amd_core_type = core_type;
            if (const auto uarch = name_processor(q).uarch) out.insert(*uarch);
        }
    }
    return out;
}

// Models we name that Linux's ranges leave out, and why.
const std::map<std::pair<unsigned, unsigned>, const char *> kZenDifferences = {
    {{0x17, 0x80}, "Zen 2 console APUs sold as desktop parts (PPR for family 17h models 80h-8Fh); Linux warns"},
};

TEST(NamesAgainstLinux, EveryZenModelWeNameIsOfTheGenerationLinuxGivesIt) {
    const std::vector<ZenRange> ranges = linux_zen_ranges();
    ASSERT_GE(ranges.size(), 15u) << "the fixture reads";
    std::set<std::pair<unsigned, unsigned>> differed;
    std::vector<bool> range_named(ranges.size(), false);
    for (const unsigned family : {0x17u, 0x19u, 0x1Au}) {
        for (unsigned model = 0; model <= 0xFF; ++model) {
            const std::set<std::string> ours = our_amd_uarchs(family, model);
            if (ours.empty()) continue;
            SCOPED_TRACE(testing::Message() << "family " << std::hex << family << " model " << model);
            unsigned linux_generation = 0;
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                if (ranges[i].family == family && ranges[i].first <= model && model <= ranges[i].last) {
                    linux_generation = ranges[i].generation;
                    range_named[i] = true;
                }
            }
            if (linux_generation == 0) {
                const auto record = kZenDifferences.find({family, model & 0xF0});
                if (record != kZenDifferences.end()) {
                    differed.insert(record->first);
                } else {
                    ADD_FAILURE() << "we name it " << *ours.begin() << "; Linux gives it no generation";
                }
                continue;
            }
            for (const std::string &uarch : ours) {
                EXPECT_EQ(zen_generation(uarch), linux_generation) << uarch;
            }
        }
    }
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_TRUE(range_named[i]) << "no model of family " << std::hex << ranges[i].family << " models "
                                    << ranges[i].first << "-" << ranges[i].last << " is named";
    }
    for (const auto &[key, why] : kZenDifferences) {
        EXPECT_TRUE(differed.count(key)) << std::hex << key.first << "/" << key.second
                                         << ": recorded, but no longer differs (" << why << ")";
    }
}

}  // namespace
}  // namespace cpuprobe_test
