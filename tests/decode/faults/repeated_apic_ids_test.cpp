// A dump whose APIC IDs repeat is not placed by them, and its counts fall
// back to what the first processor declares; the decoder now says why.
// Sections that repeat another whole are a tool that did not run there (the
// Emerald Rapids dump: 24 copies of processor 31); one ID given with other
// answers is a hypervisor or a broken dump; and before the Pentium 4 and the
// Athlon 64 leaf 1 EBX[31:24] is reserved, so an SMP dump of Pentium IIIs
// gives ID 0 on every processor.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "decode/decode.h"
#include "made_machines.h"

namespace {

using namespace cpuprobe_test;

// A Xeon of 4 cores of 2 threads (leaf 0xB), one section per APIC ID given.
// A section given `odd` differs from the others in leaf 6.
cpuprobe::Machine xeon(const std::vector<uint32_t> &ids, std::optional<unsigned> odd = std::nullopt) {
    return machine_of(static_cast<unsigned>(ids.size()), [&](unsigned n) {
        const uint32_t id = ids[n];
        return std::vector<Answer>{intel(0xB),
                                   leaf1(0x000c06f2, id, 0x080800, 0, 0x178bfbff),
                                   {6, 0, {odd == n ? 4u : 0u, 0, 0, 0}},
                                   {0xB, 0, {1, 2, 0x100, id}},
                                   {0xB, 1, {3, 8, 0x201, id}},
                                   {0xB, 2, {0, 0, 2, id}}};
    });
}

// Pentium III (Katmai) SMP: no HTT, leaf 1 EBX[31:24] reserved (0).
cpuprobe::Machine katmai_smp(unsigned processors) {
    return machine_of(processors, [](unsigned) {
        return std::vector<Answer>{intel(2), {1, 0, {0x00000673, 0, 0, 0x0383fbff}}};
    });
}

struct Case {
    const char *what;
    cpuprobe::Machine machine;
    std::optional<cpuprobe::TopologyBasis> basis;
    std::optional<unsigned> packages, cores, logical;
    const char *warning;  // nullptr: none
};

TEST(RepeatedApicIds, TheWarningSaysWhyTheCountsFellBack) {
    using cpuprobe::TopologyBasis;
    const Case cases[] = {
        {"sections that repeat another", xeon({0, 2, 2, 2}), TopologyBasis::declared, std::nullopt, 4, 8,
         "processors 2 and 3 repeat processor 1's answers, APIC ID 0x2 included: the tool that wrote the dump did "
         "not run there; counts are what the first processor declares"},
        {"one ID, other answers", xeon({0, 2, 2}, 2), TopologyBasis::declared, std::nullopt, 4, 8,
         "processors 1 and 2 give the same APIC ID 0x2; counts are what the first processor declares"},
        {"Pentium III SMP", katmai_smp(2), TopologyBasis::declared, std::nullopt, 1, 1,
         "2 processors, none with an APIC ID (leaf 1 EBX[31:24] names one from the Pentium 4 and the Athlon 64 on): "
         "packages are not counted; counts are what the first processor declares"},
        {"IDs apart", xeon({0, 1, 2, 3}), TopologyBasis::apic_ids, 1, 2, 4, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const cpuprobe::CpuInfo info = decoded(c.machine);
        EXPECT_EQ(info.topology_basis, c.basis);
        EXPECT_EQ(info.packages, c.packages);
        EXPECT_EQ(info.cores, c.cores);
        EXPECT_EQ(info.logical_processors, c.logical);
        if (c.warning) {
            EXPECT_EQ(info.warnings, std::vector<std::string>{c.warning});
        } else {
            EXPECT_TRUE(info.warnings.empty()) << all_warnings(info);
        }
    }
}

}  // namespace
