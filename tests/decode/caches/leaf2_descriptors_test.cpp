// Leaf 2's descriptor table held row by row against two authorities, each
// transcribed here from its own text and not from our table: Intel's table
// of descriptors and Linux's cache_table. All 256 descriptor values are
// decoded one at a time; where the authorities differ, a recorded choice says
// which one we follow, and a choice nobody needs any more fails too.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "decode/decode.h"
#include "expected_caches.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CacheType;
using cpuprobe::CpuInfo;

struct Row {
    unsigned level;
    CacheType type;
    uint64_t size_kb;
    unsigned ways, line;
    bool operator==(const Row &o) const {
        return level == o.level && type == o.type && size_kb == o.size_kb && ways == o.ways && line == o.line;
    }
};

std::string row_text(const std::optional<Row> &row) {
    if (!row) return "no cache";
    return "L" + std::to_string(row->level) + " " + cpuprobe::cache_type_name(row->type) + " " +
           std::to_string(row->size_kb) + " KB " + std::to_string(row->ways) + "-way " + std::to_string(row->line) +
           " B lines";
}

// Intel SDM vol. 2A, CPUID, Table 3-12 "Encoding of CPUID Leaf 2
// Descriptors" (the editions of 2016 and 2022 agree on every cache row):
// each row that names a cache of some level, in the table's words. The
// other rows (TLBs, trace caches counted in micro-ops, prefetch hints, and
// 00h, 40h, FEh, FFh) name no cache. 49h is the row's general reading; an
// L3 on family 0Fh model 06h is its other (Leaf2.Descriptor49hIsAnL3OnlyOnTheXeonMp).
struct SdmRow {
    unsigned value;
    const char *text;
};
// clang-format off
constexpr SdmRow kSdm[] = {
    {0x06, "1st-level instruction cache: 8 KBytes, 4-way set associative, 32 byte line size"},
    {0x08, "1st-level instruction cache: 16 KBytes, 4-way set associative, 32 byte line size"},
    {0x09, "1st-level instruction cache: 32 KBytes, 4-way set associative, 64 byte line size"},
    {0x0A, "1st-level data cache: 8 KBytes, 2-way set associative, 32 byte line size"},
    {0x0C, "1st-level data cache: 16 KBytes, 4-way set associative, 32 byte line size"},
    {0x0D, "1st-level data cache: 16 KBytes, 4-way set associative, 64 byte line size"},
    {0x0E, "1st-level data cache: 24 KBytes, 6-way set associative, 64 byte line size"},
    {0x1D, "2nd-level cache: 128 KBytes, 2-way set associative, 64 byte line size"},
    {0x21, "2nd-level cache: 256 KBytes, 8-way set associative, 64 byte line size"},
    {0x22, "3rd-level cache: 512 KBytes, 4-way set associative, 64 byte line size, 2 lines per sector"},
    {0x23, "3rd-level cache: 1 MBytes, 8-way set associative, 64 byte line size, 2 lines per sector"},
    {0x24, "2nd-level cache: 1 MBytes, 16-way set associative, 64 byte line size"},
    {0x25, "3rd-level cache: 2 MBytes, 8-way set associative, 64 byte line size, 2 lines per sector"},
    {0x29, "3rd-level cache: 4 MBytes, 8-way set associative, 64 byte line size, 2 lines per sector"},
    {0x2C, "1st-level data cache: 32 KBytes, 8-way set associative, 64 byte line size"},
    {0x30, "1st-level instruction cache: 32 KBytes, 8-way set associative, 64 byte line size"},
    {0x41, "2nd-level cache: 128 KBytes, 4-way set associative, 32 byte line size"},
    {0x42, "2nd-level cache: 256 KBytes, 4-way set associative, 32 byte line size"},
    {0x43, "2nd-level cache: 512 KBytes, 4-way set associative, 32 byte line size"},
    {0x44, "2nd-level cache: 1 MByte, 4-way set associative, 32 byte line size"},
    {0x45, "2nd-level cache: 2 MByte, 4-way set associative, 32 byte line size"},
    {0x46, "3rd-level cache: 4 MByte, 4-way set associative, 64 byte line size"},
    {0x47, "3rd-level cache: 8 MByte, 8-way set associative, 64 byte line size"},
    {0x48, "2nd-level cache: 3 MByte, 12-way set associative, 64 byte line size"},
    {0x49, "2nd-level cache: 4 MByte, 16-way set associative, 64 byte line size"},
    {0x4A, "3rd-level cache: 6 MByte, 12-way set associative, 64 byte line size"},
    {0x4B, "3rd-level cache: 8 MByte, 16-way set associative, 64 byte line size"},
    {0x4C, "3rd-level cache: 12 MByte, 12-way set associative, 64 byte line size"},
    {0x4D, "3rd-level cache: 16 MByte, 16-way set associative, 64 byte line size"},
    {0x4E, "2nd-level cache: 6 MByte, 24-way set associative, 64 byte line size"},
    {0x60, "1st-level data cache: 16 KByte, 8-way set associative, 64 byte line size"},
    {0x66, "1st-level data cache: 8 KByte, 4-way set associative, 64 byte line size"},
    {0x67, "1st-level data cache: 16 KByte, 4-way set associative, 64 byte line size"},
    {0x68, "1st-level data cache: 32 KByte, 4-way set associative, 64 byte line size"},
    {0x78, "2nd-level cache: 1 MByte, 4-way set associative, 64 byte line size"},
    {0x79, "2nd-level cache: 128 KByte, 8-way set associative, 64 byte line size, 2 lines per sector"},
    {0x7A, "2nd-level cache: 256 KByte, 8-way set associative, 64 byte line size, 2 lines per sector"},
    {0x7B, "2nd-level cache: 512 KByte, 8-way set associative, 64 byte line size, 2 lines per sector"},
    {0x7C, "2nd-level cache: 1 MByte, 8-way set associative, 64 byte line size, 2 lines per sector"},
    {0x7D, "2nd-level cache: 2 MByte, 8-way set associative, 64 byte line size"},
    {0x7F, "2nd-level cache: 512 KByte, 2-way set associative, 64 byte line size"},
    {0x80, "2nd-level cache: 512 KByte, 8-way set associative, 64 byte line size"},
    {0x82, "2nd-level cache: 256 KByte, 8-way set associative, 32 byte line size"},
    {0x83, "2nd-level cache: 512 KByte, 8-way set associative, 32 byte line size"},
    {0x84, "2nd-level cache: 1 MByte, 8-way set associative, 32 byte line size"},
    {0x85, "2nd-level cache: 2 MByte, 8-way set associative, 32 byte line size"},
    {0x86, "2nd-level cache: 512 KByte, 4-way set associative, 64 byte line size"},
    {0x87, "2nd-level cache: 1 MByte, 8-way set associative, 64 byte line size"},
    {0xD0, "3rd-level cache: 512 KByte, 4-way set associative, 64 byte line size"},
    {0xD1, "3rd-level cache: 1 MByte, 4-way set associative, 64 byte line size"},
    {0xD2, "3rd-level cache: 2 MByte, 4-way set associative, 64 byte line size"},
    {0xD6, "3rd-level cache: 1 MByte, 8-way set associative, 64 byte line size"},
    {0xD7, "3rd-level cache: 2 MByte, 8-way set associative, 64 byte line size"},
    {0xD8, "3rd-level cache: 4 MByte, 8-way set associative, 64 byte line size"},
    {0xDC, "3rd-level cache: 1.5 MByte, 12-way set associative, 64 byte line size"},
    {0xDD, "3rd-level cache: 3 MByte, 12-way set associative, 64 byte line size"},
    {0xDE, "3rd-level cache: 6 MByte, 12-way set associative, 64 byte line size"},
    {0xE2, "3rd-level cache: 2 MByte, 16-way set associative, 64 byte line size"},
    {0xE3, "3rd-level cache: 4 MByte, 16-way set associative, 64 byte line size"},
    {0xE4, "3rd-level cache: 8 MByte, 16-way set associative, 64 byte line size"},
    {0xEA, "3rd-level cache: 12 MByte, 24-way set associative, 64 byte line size"},
    {0xEB, "3rd-level cache: 18 MByte, 24-way set associative, 64 byte line size"},
    {0xEC, "3rd-level cache: 24 MByte, 24-way set associative, 64 byte line size"},
};
// clang-format on

// One SDM row's words as a cache: "2nd-level cache: 1.5 MByte, 12-way set
// associative, 64 byte line size[, ...]".
std::optional<Row> parse(const char *text) {
    const char *colon = std::strchr(text, ':');
    if (!colon || text[0] < '1' || text[0] > '3') return std::nullopt;
    const std::string kind(text, colon);
    double size = 0;
    char unit[16] = {};
    unsigned ways = 0, line = 0;
    if (std::sscanf(colon + 1, " %lf %15[A-Za-z], %u-way set associative, %u byte line size", &size, unit, &ways,
                    &line) != 4) {
        return std::nullopt;
    }
    const double kb = unit[0] == 'M' ? size * 1024 : unit[0] == 'K' ? size : 0;
    const CacheType type = kind.find("instruction") != std::string::npos ? I
                           : kind.find("data") != std::string::npos      ? D
                                                                         : U;
    return Row{static_cast<unsigned>(text[0] - '0'), type, static_cast<uint64_t>(kb), ways, line};
}

// Linux, arch/x86/kernel/cpu/cacheinfo.c `cache_table` (cpuid_0x2_table.c
// since 6.15, the same rows): level and size as the table holds them, ways
// and line size from each row's comment. Its trace cache rows (70h-73h) are
// left out: micro-ops, not bytes.
constexpr uint64_t MB(uint64_t n) { return n * 1024; }  // as Linux's MB(), in KB
// clang-format off
struct LinuxRow {
    unsigned value;
    Row row;
};
constexpr LinuxRow kLinux[] = {
    {0x06, {1, I, 8, 4, 32}},      {0x08, {1, I, 16, 4, 32}},     {0x09, {1, I, 32, 4, 64}},
    {0x0a, {1, D, 8, 2, 32}},      {0x0c, {1, D, 16, 4, 32}},     {0x0d, {1, D, 16, 4, 64}},
    {0x0e, {1, D, 24, 6, 64}},     {0x21, {2, U, 256, 8, 64}},    {0x22, {3, U, 512, 4, 64}},
    {0x23, {3, U, MB(1), 8, 64}},  {0x25, {3, U, MB(2), 8, 64}},  {0x29, {3, U, MB(4), 8, 64}},
    {0x2c, {1, D, 32, 8, 64}},     {0x30, {1, I, 32, 8, 64}},     {0x39, {2, U, 128, 4, 64}},
    {0x3a, {2, U, 192, 6, 64}},    {0x3b, {2, U, 128, 2, 64}},    {0x3c, {2, U, 256, 4, 64}},
    {0x3d, {2, U, 384, 6, 64}},    {0x3e, {2, U, 512, 4, 64}},    {0x3f, {2, U, 256, 2, 64}},
    {0x41, {2, U, 128, 4, 32}},    {0x42, {2, U, 256, 4, 32}},    {0x43, {2, U, 512, 4, 32}},
    {0x44, {2, U, MB(1), 4, 32}},  {0x45, {2, U, MB(2), 4, 32}},  {0x46, {3, U, MB(4), 4, 64}},
    {0x47, {3, U, MB(8), 8, 64}},  {0x48, {2, U, MB(3), 12, 64}}, {0x49, {3, U, MB(4), 16, 64}},
    {0x4a, {3, U, MB(6), 12, 64}}, {0x4b, {3, U, MB(8), 16, 64}}, {0x4c, {3, U, MB(12), 12, 64}},
    {0x4d, {3, U, MB(16), 16, 64}}, {0x4e, {2, U, MB(6), 24, 64}}, {0x60, {1, D, 16, 8, 64}},
    {0x66, {1, D, 8, 4, 64}},      {0x67, {1, D, 16, 4, 64}},     {0x68, {1, D, 32, 4, 64}},
    {0x78, {2, U, MB(1), 4, 64}},  {0x79, {2, U, 128, 8, 64}},    {0x7a, {2, U, 256, 8, 64}},
    {0x7b, {2, U, 512, 8, 64}},    {0x7c, {2, U, MB(1), 8, 64}},  {0x7d, {2, U, MB(2), 8, 64}},
    {0x7f, {2, U, 512, 2, 64}},    {0x80, {2, U, 512, 8, 64}},    {0x82, {2, U, 256, 8, 32}},
    {0x83, {2, U, 512, 8, 32}},    {0x84, {2, U, MB(1), 8, 32}},  {0x85, {2, U, MB(2), 8, 32}},
    {0x86, {2, U, 512, 4, 64}},    {0x87, {2, U, MB(1), 8, 64}},  {0xd0, {3, U, 512, 4, 64}},
    {0xd1, {3, U, MB(1), 4, 64}},  {0xd2, {3, U, MB(2), 4, 64}},  {0xd6, {3, U, MB(1), 8, 64}},
    {0xd7, {3, U, MB(2), 8, 64}},  {0xd8, {3, U, MB(4), 12, 64}}, {0xdc, {3, U, MB(2), 12, 64}},
    {0xdd, {3, U, MB(4), 12, 64}}, {0xde, {3, U, MB(8), 12, 64}}, {0xe2, {3, U, MB(2), 16, 64}},
    {0xe3, {3, U, MB(4), 16, 64}}, {0xe4, {3, U, MB(8), 16, 64}}, {0xea, {3, U, MB(12), 24, 64}},
    {0xeb, {3, U, MB(18), 24, 64}}, {0xec, {3, U, MB(24), 24, 64}},
};
// clang-format on

// Where the two differ, the one we follow and why. Every other value means
// the same to both, or nothing to either.
enum class Follow { sdm, linux_table };
struct Choice {
    unsigned value;
    Follow follow;
    const char *why;
};
// clang-format off
constexpr Choice kChoices[] = {
    {0x1D, Follow::sdm, "Linux lacks this L2 of the SDM"},
    {0x24, Follow::sdm, "Linux lacks this L2 of the SDM"},
    // Application note 485 lists 39h-3Eh (sectored L2s of early Celerons);
    // the SDM dropped them, Linux keeps them.
    {0x39, Follow::linux_table, "only application note 485 and Linux"},
    {0x3A, Follow::linux_table, "only application note 485 and Linux"},
    {0x3B, Follow::linux_table, "only application note 485 and Linux"},
    {0x3C, Follow::linux_table, "only application note 485 and Linux"},
    {0x3D, Follow::linux_table, "only application note 485 and Linux"},
    {0x3E, Follow::linux_table, "only application note 485 and Linux"},
    {0x3F, Follow::sdm, "only Linux has it; no Intel document we read does, so it names no cache"},
    {0x49, Follow::sdm, "Linux makes it an L3 everywhere; the SDM only on family 0Fh model 06h"},
    {0xD8, Follow::sdm, "Linux's comment says 12-way, the SDM 8-way"},
    {0xDC, Follow::sdm, "Linux says 2 MB, the SDM 1.5 MB"},
    {0xDD, Follow::sdm, "Linux says 4 MB, the SDM 3 MB"},
    {0xDE, Follow::sdm, "Linux says 8 MB, the SDM 6 MB"},
};
// clang-format on

std::optional<Row> sdm_row(unsigned value) {
    for (const SdmRow &r : kSdm) {
        if (r.value == value) return parse(r.text);
    }
    return std::nullopt;
}

std::optional<Row> linux_row(unsigned value) {
    for (const LinuxRow &r : kLinux) {
        if (r.value == value) return r.row;
    }
    return std::nullopt;
}

const Choice *choice(unsigned value) {
    for (const Choice &c : kChoices) {
        if (c.value == value) return &c;
    }
    return nullptr;
}

// A Core 2 (family 6) that describes its caches with this one descriptor.
CpuInfo with_descriptor(unsigned value) {
    return cpuprobe::decode::decode(
        processor({intel(2), {1, 0, {0x000006F6, 0, 0, 0}}, {2, 0, {0x00000001u | value << 8, 0, 0, 0}}}));
}

TEST(Leaf2Table, EverySdmRowReads) {
    for (const SdmRow &r : kSdm) {
        EXPECT_TRUE(parse(r.text).has_value()) << r.text;
    }
}

TEST(Leaf2Table, EveryDescriptorMeansWhatTheAuthorityWeFollowSays) {
    for (unsigned value = 0; value < 256; ++value) {
        char name[8];
        std::snprintf(name, sizeof(name), "%02Xh", value);
        SCOPED_TRACE(name);
        const auto sdm = sdm_row(value);
        const auto linux_says = linux_row(value);
        const Choice *chosen = choice(value);
        std::optional<Row> expected = sdm;
        if (sdm == linux_says) {
            EXPECT_EQ(chosen, nullptr) << "a recorded choice where the SDM and Linux agree: " << chosen->why;
        } else if (!chosen) {
            ADD_FAILURE() << "the SDM says " << row_text(sdm) << ", Linux " << row_text(linux_says)
                          << ": record which one we follow";
        } else {
            expected = chosen->follow == Follow::sdm ? sdm : linux_says;
        }

        const CpuInfo info = with_descriptor(value);
        if (!expected) {
            EXPECT_TRUE(info.caches.empty()) << describe(info);
            continue;
        }
        const Row &e = *expected;
        expect_caches(info.caches, {{e.level, e.type, e.size_kb, e.ways, e.line}});
    }
}

// The SDM: EAX's low byte says how often to execute leaf 2 and is to be
// ignored, whatever it holds; every byte of EBX, ECX and EDX is a
// descriptor; 49h is an L3 on family 0Fh model 06h alone.
TEST(Leaf2Table, EveryByteButEaxsLowOneIsADescriptor) {
    auto caches = [](uint32_t signature, Registers r) {
        return cpuprobe::decode::decode(processor({intel(2), {1, 0, {signature, 0, 0, 0}}, {2, 0, r}})).caches;
    };
    EXPECT_TRUE(caches(0x6F6, {0x0000002C, 0, 0, 0}).empty()) << "2Ch (an L1d) in AL";
    expect_caches(caches(0x6F6, {0x00000001, 0x0000002C, 0, 0}), {{1, D, 32, 8u, 64u}});
    expect_caches(caches(0x6F6, {0x00000001, 0, 0x30000000, 0}), {{1, I, 32, 8u, 64u}});
    for (const uint32_t signature : {0x663u, 0xF29u, 0xF41u}) {  // Celeron (6/6), Pentium 4 (0F/2, 0F/4)
        SCOPED_TRACE(signature);
        expect_caches(caches(signature, {0x00000001, 0, 0, 0x49}), {{2, U, 4096, 16u, 64u}});
    }
}

}  // namespace
}  // namespace cpuprobe_test
