// AMD erratum T13 (#21922): the first Duron (model 3, stepping 0, "Spitfire"
// A0) and the first Thunderbirds (model 4, steppings 0 and 1) report a wrong
// L2 size in 0x80000006 ECX[31:16] (a Duron A0 says 1 KB of its 64 KB).
// Linux corrects them (amd.c, amd_size_cache); later steppings and other
// vendors' fields are taken as they are.
#include <gtest/gtest.h>

#include <algorithm>

#include "decode/decode.h"
#include "expected_caches.h"
#include "made_machines.h"

namespace {

using namespace cpuprobe_test;

struct Case {
    const char *what;
    bool amd;
    uint32_t signature;  // leaf 1 EAX
    uint32_t field_kb;   // 0x80000006 ECX[31:16]
    uint64_t l2_kb;
};

constexpr Case kCases[] = {
    {"Duron A0 (Spitfire), 1 KB said", true, 0x630, 1, 64},
    {"Duron A2, right as said", true, 0x631, 64, 64},
    {"Thunderbird A1", true, 0x640, 1, 256},
    {"Thunderbird A2", true, 0x641, 1, 256},
    {"Thunderbird B0: the field as it is", true, 0x642, 1, 1},
    {"Thunderbird B0, right as said", true, 0x642, 256, 256},
    {"not AMD: the field as it is", false, 0x630, 1, 1},
};

TEST(K7L2Erratum, CorrectsTheStepsThatMisreportTheirL2) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        const cpuprobe::RecordedCpuid cpu = processor({
            c.amd ? amd(1) : intel(1),
            {1, 0, {c.signature, 0, 0, 0x0183f9ff}},
            extended(0x80000006u),
            {0x80000005u, 0, {0, 0, 0x40020140, 0x40020140}},        // L1d, L1i: 64 KB, 2-way
            {0x80000006u, 0, {0, 0, c.field_kb << 16 | 0x8140, 0}},  // 16-way, 64-byte lines
        });
        const cpuprobe::CpuInfo info = cpuprobe::decode::decode(cpu);
        const auto l2 =
            std::find_if(info.caches.begin(), info.caches.end(), [](const auto &k) { return k.level == 2; });
        ASSERT_NE(l2, info.caches.end()) << describe(info);
        EXPECT_EQ(l2->size_bytes, c.l2_kb * 1024);
        EXPECT_EQ(l2->ways, 16u);
        EXPECT_EQ(l2->line_bytes, 64u);
    }
}

}  // namespace
