// Live, the operating system places every logical processor, and the APIC
// IDs may structure its caches only where each of their fields names the
// same group as that placement, both ways: one core or package field never
// spans two of the placement's, and one of the placement's never two fields.
// Each direction is broken alone here, for cores and for packages, on an
// Intel part whose L2 only the APIC IDs can tell apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "decode/decode.h"
#include "expected_caches.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CpuInfo;
using cpuprobe::Machine;
using cpuprobe::Placement;

// A Skylake-like part, leaf 0xB: 2 threads a core (SMT shift 1), 16 logical
// processors a package (shift 4). Leaf 4: a 32 KB L1d for 2 IDs, a 1 MB L2
// for 4 (two cores: neither one core nor a package of 8 or more, so only
// the APIC IDs say which processors share one), an 8 MB L3 for 16.
cpuprobe::RecordedCpuid thread(uint32_t apic_id) {
    return processor({intel(0xB),
                      {1, 0, {0x000506E3, 0, 0, 0}},
                      {4, 0, {0x00004121, 0x01C0003F, 0x0000003F, 0}},
                      {4, 1, {0x0000C143, 0x03C0003F, 0x000003FF, 0}},
                      {4, 2, {0x0003C163, 0x03C0003F, 0x00001FFF, 0}},
                      {0xB, 0, {1, 2, 0x0100, apic_id}},
                      {0xB, 1, {4, 16, 0x0201, apic_id}}});
}

// Processors with these APIC IDs, placed by `place` (none: a dump).
Machine machine(const std::vector<uint32_t> &apic_ids, std::function<Placement(uint32_t)> place = {}) {
    Machine dump;
    for (uint32_t id : apic_ids) {
        dump.processors.push_back({thread(id), id, place ? std::optional<Placement>(place(id)) : std::nullopt});
    }
    return dump;
}

const std::vector<uint32_t> kPackage = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

TEST(ApicIdConsistency, IdsThatFollowThePlacementCountEveryCache) {
    // The operating system agrees with the APIC IDs: cores are ID >> 1.
    const CpuInfo live = cpuprobe::decode::decode(machine(kPackage, [](uint32_t id) {
        return Placement{0, 0, id >> 1};
    }));
    SCOPED_TRACE(describe(live));
    EXPECT_EQ(live.cores, 8u);
    expect_caches(live.caches, {shared(1, D, 2, 8), shared(2, U, 4, 4), shared(3, U, 16, 1)});
    // A dump of the same processors: the APIC IDs place them alike.
    expect_caches(cpuprobe::decode::decode(machine(kPackage)).caches,
                  {shared(1, D, 2, 8), shared(2, U, 4, 4), shared(3, U, 16, 1)});
}

TEST(ApicIdConsistency, EitherDirectionBrokenLeavesTheL2Uncounted) {
    struct Case {
        const char *name;
        std::vector<uint32_t> apic_ids;
        std::function<Placement(uint32_t)> place;
    };
    // clang-format off
    const Case cases[] = {
        // Each core field spans two placed cores (cores of one thread).
        {"one core field, two placed cores", kPackage, [](uint32_t id) { return Placement{0, 0, id}; }},
        // Placed cores of four threads each span two core fields.
        {"one placed core, two core fields", kPackage, [](uint32_t id) { return Placement{0, 0, id >> 2}; }},
        // Package field 0 spans two placed packages of 8.
        {"one package field, two placed packages", kPackage,
         [](uint32_t id) { return Placement{0, id >> 3, id >> 1}; }},
        // Only the first processor placed apart from its core field.
        {"the first processor on another core", kPackage,
         [](uint32_t id) { return Placement{0, 0, id == 0 ? 1u : id >> 1}; }},
        // Half of each of two packages, placed as one.
        {"one placed package, two package fields", {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23},
         [](uint32_t id) { return Placement{0, 0, id >> 1}; }},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CpuInfo info = cpuprobe::decode::decode(machine(c.apic_ids, c.place));
        SCOPED_TRACE(describe(info));
        ASSERT_EQ(info.caches.size(), 3u);
        // Neither one core's nor the whole package's: without the APIC IDs
        // nothing says which processors share an L2.
        expect_caches({info.caches[1]}, {shared(2, U, std::nullopt, std::nullopt)});
    }
}

}  // namespace
}  // namespace cpuprobe_test
