// A dump that holds fewer processors than its processors declare is
// usually a whole machine: Hyper-Threading off on some cores (the 16 of 20
// Core i9-10900K dump: APIC IDs 0-6, 8, 10, 12, 14-19), cores fused off, or
// efficiency cores off; no register tells it from a dump that left
// processors out, so the APIC IDs count it. What does tell is the list
// AIDA64 writes of every processor the operating system gave it: where it
// lists processors the dump holds no answers of, the dump was cut, and the
// counts are what the processors declare, with a warning of how many it holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "decode/decode.h"
#include "made_machines.h"

namespace {

using namespace cpuprobe_test;

// A processor of a package declaring 4 cores of 2 threads (leaf 0xB).
std::vector<Answer> coffee_lake(unsigned id) {
    return {intel(0xB),
            leaf1(0x000906ea, id, 0x100800, 0, 0x178bfbff),
            {0xB, 0, {1, 2, 0x100, id}},
            {0xB, 1, {3, 8, 0x201, id}},
            {0xB, 2, {0, 0, 2, id}}};
}

// The processors of such a package with the APIC IDs `ids`.
cpuprobe::Machine made(const std::vector<unsigned> &ids) {
    return machine_of(static_cast<unsigned>(ids.size()), [&](unsigned n) { return coffee_lake(ids[n]); });
}

// The same as AIDA64 writes it: a section per processor in `ids`, then its
// "All CPUs" list of every processor of `listed`, numbered as the sections.
std::string aida_dump(const std::vector<unsigned> &ids, const std::vector<unsigned> &listed) {
    std::string text = "------[ Versions ]------\n\nProgram Version : AIDA64 Extreme\n\n";
    char line[128];
    const cpuprobe::Machine machine = made(ids);
    for (std::size_t n = 0; n < ids.size(); ++n) {
        std::snprintf(line, sizeof(line), "------[ CPUID Registers / Logical CPU #%zu ]------\n\n", n);
        text += line;
        for (const auto &[key, r] : machine.processors[n].cpuid.answers()) {
            std::snprintf(line, sizeof(line), "CPUID %08X: %08X-%08X-%08X-%08X [SL %02X]\n", key.first, r.eax, r.ebx,
                          r.ecx, r.edx, key.second);
            text += line;
        }
        text += "\n";
    }
    text += "------[ All CPUs ]------\n\n";
    for (std::size_t n = 0; n < listed.size(); ++n) {
        const unsigned id = listed[n];
        std::snprintf(line, sizeof(line), "CPU %3zu: APICID %4u / Package 0 / Core %3u / Thread %u: Valid%s\n", n, id,
                      id / 2, id % 2, id % 2 ? ", Virtual" : "");
        text += line;
    }
    return text + "\n------[ MSR Registers / Logical CPU #0 ]------\n\nMSR 00000017: 0000-0000-0000-0000\n";
}

struct Case {
    const char *what;
    cpuprobe::CpuInfo info;
    std::optional<cpuprobe::TopologyBasis> basis;
    std::optional<unsigned> packages, cores, logical;
    std::vector<unsigned> unread;
    std::vector<std::string> warnings;
};

TEST(PartialDumps, TheApicIdsCountAWholeMachineAndTheToolsListTellsACutOne) {
    using cpuprobe::TopologyBasis;
    const std::vector<unsigned> per_core_ht = {0, 1, 2, 3, 4, 6}, whole = {0, 1, 2, 3, 4, 5, 6, 7};
    const Case cases[] = {
        {"cores 2 and 3 with one thread", decoded(made(per_core_ht)), TopologyBasis::apic_ids, 1, 4, 6, {}, {}},
        {"two of four cores fused off", decoded(made({0, 1, 2, 3})), TopologyBasis::apic_ids, 1, 2, 4, {}, {}},
        {"the same, AIDA64's list agreeing",
         decoded(aida_dump(per_core_ht, per_core_ht)),
         TopologyBasis::apic_ids,
         1,
         4,
         6,
         {},
         {}},
        {"every processor, and the list", decoded(aida_dump(whole, whole)), TopologyBasis::apic_ids, 1, 4, 8, {}, {}},
        {"6 of the 8 the list names",
         decoded(aida_dump(per_core_ht, whole)),
         TopologyBasis::declared,
         std::nullopt,
         4,
         8,
         {6, 7},
         {"the dump holds 6 of the 8 processors its machine listed: counts are what the first processor declares"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.info.topology_basis, c.basis);
        EXPECT_EQ(c.info.packages, c.packages);
        EXPECT_EQ(c.info.cores, c.cores);
        EXPECT_EQ(c.info.logical_processors, c.logical);
        EXPECT_EQ(c.info.unread_processors, c.unread);
        EXPECT_EQ(c.info.warnings, c.warnings);
    }
}

}  // namespace
