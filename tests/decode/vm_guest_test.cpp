// The machine the issue was found on: an AMD family 1Ah guest with 8 vCPUs
// whose hypervisor leaves 0x8000001D empty and the topology extensions off,
// so its caches are only in 0x80000005/0x80000006, and whose leaf 1 EBX[23:16]
// (254) and 0x80000008 NC (0) contradict each other. Recorded on one logical
// processor: corpus/vm/amd-family-1ah-guest.txt.
#include <gtest/gtest.h>

#include <set>

#include "decode/decode.h"
#include "expected_caches.h"
#include "fixtures.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CpuInfo;
using cpuprobe::Machine;
using cpuprobe::Placement;

Machine guest() { return corpus_dump("vm/amd-family-1ah-guest"); }

// The one recorded section as every vCPU: the same APIC ID eight times, as
// happens when vCPUs share a host processor's.
Machine eight_vcpus() {
    Machine one = guest(), eight;
    for (unsigned cpu = 0; cpu < 8 && !one.processors.empty(); ++cpu) {
        eight.processors.push_back({one.processors.front().cpuid, cpu, std::nullopt});
    }
    return eight;
}

// The eight vCPUs as the operating system places them.
Machine placed(Machine machine, unsigned cores, unsigned threads_per_core) {
    for (unsigned i = 0; i < machine.processors.size(); ++i) {
        machine.processors[i].placement = Placement{0, 0, i / threads_per_core % cores};
    }
    return machine;
}

TEST(AmdGuest, IdentityIsTrimmedAndUnguessed) {
    const CpuInfo info = cpuprobe::decode::decode(guest());
    SCOPED_TRACE(describe(info));
    EXPECT_EQ(info.vendor, "AMD");
    EXPECT_EQ(info.family, 0x1Au);
    EXPECT_EQ(info.brand, "Oxide Virtual Turin-like Processor");  // trailing blanks gone
    EXPECT_EQ(info.hypervisor, "bhyve bhyve");                    // "bhyve bhyve " in 0x40000000
    EXPECT_TRUE(info.invariant_tsc);
}

TEST(AmdGuest, CachesComeFromLeaves80000005And6) {
    const CpuInfo info = cpuprobe::decode::decode(guest());
    SCOPED_TRACE(describe(info));
    // The L3: EDX[31:18] = 3F8h units of 512 KB, the package's whole L3 as
    // the host's leaf gives it; associativity code 9h defers to the empty
    // 0x8000001D, so no way count.
    expect_caches(info.caches,
                  {{1, D, 48, 12, 64}, {1, I, 32, 8, 64}, {2, U, 1024, 8, 64}, {3, U, 1016 * 512, std::nullopt, 64}});
}

TEST(AmdGuest, OneSectionWithoutTheOperatingSystemLeavesCountsEmpty) {
    // Leaf 1 EBX[23:16] says 254, 0x80000008 says 1 (NC 0): neither is taken.
    const CpuInfo info = cpuprobe::decode::decode(guest());
    SCOPED_TRACE(describe(info));
    EXPECT_FALSE(info.packages.has_value());
    EXPECT_FALSE(info.cores.has_value());
    EXPECT_FALSE(info.logical_processors.has_value());
    const auto nobody = std::nullopt;
    expect_caches(info.caches, {shared(1, D, nobody, nobody), shared(1, I, nobody, nobody),
                                shared(2, U, nobody, nobody), shared(3, U, nobody, nobody)});
}

TEST(AmdGuest, LiveTheOperatingSystemCountsEveryVcpuDespiteRepeatedApicIds) {
    const struct { unsigned cores, threads; } shapes[] = {{8, 1}, {4, 2}};
    for (const auto &shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.cores) + " cores of " + std::to_string(shape.threads));
        const CpuInfo info = cpuprobe::decode::decode(placed(eight_vcpus(), shape.cores, shape.threads));
        SCOPED_TRACE(describe(info));
        EXPECT_EQ(info.packages, 1u);
        EXPECT_EQ(info.cores, shape.cores);
        EXPECT_EQ(info.logical_processors, 8u);
        // The L1s and the L2 serve one core each; which vCPUs share an L3
        // copy on the host neither leaf nor OS tells.
        expect_caches(info.caches,
                      {shared(1, D, shape.threads, shape.cores), shared(1, I, shape.threads, shape.cores),
                       shared(2, U, shape.threads, shape.cores), shared(3, U, std::nullopt, std::nullopt)});
    }
}

TEST(AmdGuest, EveryVcpuRecordedLiveGivesCountsOnlyWithTheOperatingSystem) {
    // This build machine, all eight vCPUs read by cpureport --raw
    // --all-processors: the APIC IDs are eight scattered values in a 256-ID
    // space, which does not show a whole package, so a dump alone counts
    // nothing; the OS's placement, which the live report has, counts all.
    const Machine recorded = read_machine(k_amd_family_1ah_vm_all);
    ASSERT_EQ(recorded.processors.size(), 8u);
    std::set<uint32_t> apic_ids;
    for (const auto &p : recorded.processors) apic_ids.insert(p.cpuid.query(1, 0).ebx >> 24);
    EXPECT_EQ(apic_ids.size(), 8u);

    const CpuInfo alone = cpuprobe::decode::decode(recorded);
    SCOPED_TRACE(describe(alone));
    EXPECT_FALSE(alone.packages || alone.cores || alone.logical_processors);
    expect_caches(alone.caches, {{1, D, 48}, {1, I}, {2, U}, {3, U}});

    const CpuInfo live = cpuprobe::decode::decode(placed(recorded, 8, 1));
    EXPECT_EQ(live.packages, 1u);
    EXPECT_EQ(live.cores, 8u);
    EXPECT_EQ(live.logical_processors, 8u);
    expect_caches(live.caches, {shared(1, D, {}, 8), {1, I}, {2, U}, {3, U}});
}

}  // namespace
}  // namespace cpuprobe_test
