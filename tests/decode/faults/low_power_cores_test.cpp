// Lunar Lake's Skymont cores (Intel's "Low Power Efficient-cores") have no
// share in the package's L3: their leaf 4 stops at their L2. Meteor Lake's
// low-power efficiency cores were told apart from its other efficiency
// cores only because those reach the L3; where the low-power ones are the
// only efficiency cores they must be named so too. Cores whose caches are
// unknown, and performance cores, are never named low-power.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/decode.h"
#include "made_machines.h"

namespace {

using namespace cpuprobe_test;

constexpr uint32_t kCore = 0x40000000, kAtom = 0x20000000;  // leaf 0x1A EAX[31:24]

enum class Caches { to_l3, to_l2, none };

struct Kind {
    uint32_t core_type;
    Caches caches;
};

// Leaf 4 of a core that reaches the L3, of one whose list stops at its L2,
// or none at all.
std::vector<Answer> leaf4(Caches caches) {
    switch (caches) {
        case Caches::to_l3:
            return {{4, 0, {0x00000121, 0x02c0003f, 0x3f, 0}},    // L1d 48 KB
                    {4, 1, {0x00000143, 0x0240003f, 0x7ff, 0}},   // L2 1.25 MB
                    {4, 2, {0x0001c163, 0x02c0003f, 0x3fff, 4}},  // L3 12 MB
                    {4, 3, {}}};
        case Caches::to_l2:
            return {{4, 0, {0x00000121, 0x01c0003f, 0x3f, 0}},   // L1d 32 KB
                    {4, 1, {0x0000c143, 0x03c0003f, 0xfff, 0}},  // L2 4 MB
                    {4, 2, {}}};
        case Caches::none: break;
    }
    return {};
}

// A hybrid package of one processor per core, of the kinds given in order.
cpuprobe::CpuInfo hybrid(const std::vector<Kind> &kinds) {
    return decoded(machine_of(static_cast<unsigned>(kinds.size()), [&](unsigned id) {
        std::vector<Answer> a = {intel(0x1A),
                                 leaf1(0x000b06d1, id, 0x080800, 0, 0x178bfbff),
                                 {7, 0, {0, 0, 0, 1u << 15}},  // hybrid
                                 {0xB, 0, {0, 1, 0x100, id}},
                                 {0xB, 1, {3, 8, 0x201, id}},
                                 {0xB, 2, {0, 0, 2, id}},
                                 {0x1A, 0, {kinds[id].core_type, 0, 0, 0}}};
        const std::vector<Answer> caches = leaf4(kinds[id].caches);
        a.insert(a.end(), caches.begin(), caches.end());
        return a;
    }));
}

struct Case {
    const char *what;
    std::vector<Kind> kinds;
    std::vector<std::string> names;
};

TEST(LowPowerCores, EfficiencyCoresShortOfThePackagesLastLevelAreLowPower) {
    const Kind p{kCore, Caches::to_l3}, e{kAtom, Caches::to_l3}, lp{kAtom, Caches::to_l2};
    const Case cases[] = {
        {"Lunar Lake: the only efficiency cores stop at their L2",
         {p, p, p, p, lp, lp, lp, lp},
         {"performance", "low-power efficiency"}},
        {"Meteor Lake: beside efficiency cores that reach the L3",
         {p, p, e, e, lp, lp},
         {"performance", "efficiency", "low-power efficiency"}},
        {"Alder Lake: every kind reaches the L3", {p, p, e, e}, {"performance", "efficiency"}},
        {"efficiency cores whose caches are unknown", {p, p, {kAtom, Caches::none}}, {"performance", "efficiency"}},
        {"performance cores short of the L3 stay performance",
         {{kCore, Caches::to_l2}, e, e},
         {"performance", "efficiency"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const cpuprobe::CpuInfo info = hybrid(c.kinds);
        std::vector<std::string> names;
        for (const auto &type : info.core_types) names.push_back(type.type);
        EXPECT_EQ(names, c.names);
    }
}

}  // namespace
