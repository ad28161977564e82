// The Intel name table against Linux's list of Intel models
// (linux_intel_family.txt): every model Linux names, we name, and where Linux
// says what its cores are, our microarchitecture is the same, on hybrid parts
// for each kind of core. Where we differ, the record below says why; a
// record that stops applying fails.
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

#include "embedded_dumps.h"
#include "names/processor_name.h"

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

}  // namespace
}  // namespace cpuprobe_test
