// The associativity codes of leaf 0x80000006 (ECX[15:12] for the L2,
// EDX[15:12] for the L3) held against every document that defines them,
// each transcribed here from its own table: what each code means to each,
// which one we follow, and why where they differ. Both fields of an AMD
// processor are decoded with each of the 16 codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "decode/decode.h"
#include "expected_caches.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CacheType;

constexpr auto U = CacheType::unified;

// What one document makes of one code.
struct Meaning {
    enum Kind { undefined, disabled, ways, full, elsewhere } kind = undefined;
    unsigned low = 0, high = 0;  // ways: from `low` to `high` ways
    bool operator==(const Meaning &o) const { return kind == o.kind && low == o.low && high == o.high; }
};
constexpr Meaning kUndefined{};                    // reserved, or not in the document
constexpr Meaning kDisabled{Meaning::disabled};    // the cache is disabled (absent)
constexpr Meaning kFull{Meaning::full};            // fully associative
constexpr Meaning kElsewhere{Meaning::elsewhere};  // the count is in another leaf (4 or 0x8000001D)
constexpr unsigned kUnbounded = ~0u;               // "more than 128 ways"
constexpr Meaning W(unsigned n) { return {Meaning::ways, n, n}; }
constexpr Meaning W(unsigned low, unsigned high) { return {Meaning::ways, low, high}; }

// The documents, each column transcribed from its own table:
//   apm:   AMD64 Architecture Programmer's Manual vol. 3, Table E-4 "L2/L3
//          Cache and TLB Associativity Field Encoding", in its current form
//          (ranges of ways; 3h and 9h defined; 7h permanently reserved);
//   spec:  AMD CPUID Specification (25481) rev. 2.34, Table 4 "L2/L3 Cache
//          and TLB Associativity Field Definition" (all others reserved);
//   lnx:   Linux, arch/x86/kernel/cpu/cacheinfo.c, assocs[] (no entry: 0);
//   sdm:   Intel SDM vol. 2A, CPUID leaf 80000006H ECX, "L2 associativity
//          field encodings" (03H, 05H, 09H reserved).
enum class Doc { apm, spec, lnx, sdm };
struct Code {
    unsigned code;
    Meaning apm, spec, lnx, sdm;
    Doc follow;
    const char *why;  // where the documents that define the code differ
};
constexpr const char *kLowerEnd = "the APM gives a range, the others its lower end: we give that count";
// clang-format off
constexpr Code kCodes[] = {
    {0x0, kDisabled,             kDisabled,  kUndefined, kDisabled,  Doc::apm,  nullptr},
    {0x1, W(1),                  W(1),       W(1),       W(1),       Doc::apm,  nullptr},
    {0x2, W(2),                  W(2),       W(2),       W(2),       Doc::apm,  nullptr},
    {0x3, W(3),                  kUndefined, kUndefined, kUndefined, Doc::apm,  nullptr},
    {0x4, W(4, 5),               W(4),       W(4),       W(4),       Doc::spec, kLowerEnd},
    {0x5, W(6, 7),               kUndefined, kUndefined, kUndefined, Doc::apm,  nullptr},
    {0x6, W(8, 15),              W(8),       W(8),       W(8),       Doc::spec, kLowerEnd},
    {0x7, kUndefined,            kUndefined, kUndefined, kElsewhere, Doc::sdm,  nullptr},
    {0x8, W(16, 31),             W(16),      W(16),      W(16),      Doc::spec, kLowerEnd},
    {0x9, kElsewhere,            kUndefined, kUndefined, kUndefined, Doc::apm,  nullptr},
    {0xA, W(32, 47),             W(32),      W(32),      W(32),      Doc::spec, kLowerEnd},
    {0xB, W(48, 63),             W(48),      W(48),      W(48),      Doc::spec, kLowerEnd},
    {0xC, W(64, 95),             W(64),      W(64),      W(64),      Doc::spec, kLowerEnd},
    {0xD, W(96, 127),            W(96),      W(96),      W(96),      Doc::spec, kLowerEnd},
    {0xE, W(129, kUnbounded),    W(128),     W(128),     W(128),     Doc::spec,
     "the APM now says more than 128 ways, the others 128: we keep 128"},
    {0xF, kFull,                 kFull,      kFull,      kFull,      Doc::apm,  nullptr},
};
// clang-format on

const Meaning &said(const Code &c, Doc doc) {
    switch (doc) {
        case Doc::apm: return c.apm;
        case Doc::spec: return c.spec;
        case Doc::lnx: return c.lnx;
        case Doc::sdm: break;
    }
    return c.sdm;
}

// The cache one field describes under `m`; empty when it describes none.
std::optional<ExpectedCache> field_cache(unsigned level, uint64_t size_kb, const Meaning &m) {
    switch (m.kind) {
        case Meaning::disabled: return std::nullopt;
        case Meaning::ways: return ExpectedCache{level, U, size_kb, m.low, 64u};
        case Meaning::full: return ExpectedCache{level, U, size_kb, 0u, 64u};
        case Meaning::undefined:
        case Meaning::elsewhere: break;
    }
    return ExpectedCache{level, U, size_kb, std::nullopt, 64u};
}

TEST(AssociativityCodes, TheDocumentsDifferOnlyWhereAChoiceIsRecorded) {
    for (const Code &c : kCodes) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        bool differ = false;
        for (Doc a : {Doc::apm, Doc::spec, Doc::lnx, Doc::sdm}) {
            for (Doc b : {Doc::apm, Doc::spec, Doc::lnx, Doc::sdm}) {
                const Meaning &x = said(c, a), &y = said(c, b);
                differ |= x.kind != Meaning::undefined && y.kind != Meaning::undefined && !(x == y);
            }
        }
        EXPECT_EQ(differ, c.why != nullptr) << (c.why ? c.why : "the documents differ: record which one we follow");
        const bool none_defines = c.apm.kind == Meaning::undefined && c.spec.kind == Meaning::undefined &&
                                  c.lnx.kind == Meaning::undefined && c.sdm.kind == Meaning::undefined;
        EXPECT_TRUE(none_defines || said(c, c.follow).kind != Meaning::undefined)
            << "we follow a document that is silent";
    }
}

TEST(AssociativityCodes, EveryCodeOfBothFieldsMeansWhatTheDocumentWeFollowSays) {
    for (const Code &c : kCodes) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        // K10 (family 10h) without topology extensions: a 512 KB L2 and a
        // 2 MB L3 (4 units of 512 KB), 64-byte lines, both with this code.
        const auto cpu = processor({amd(1),
                                    {1, 0, {0x00100F42, 0, 0, 0}},
                                    extended(0x80000006u),
                                    {0x80000006u, 0, {0, 0, 0x02000040u | c.code << 12, 0x00100040u | c.code << 12}}});
        const auto info = cpuprobe::decode::decode(cpu);
        const Meaning &m = said(c, c.follow);
        const auto l2 = field_cache(2, 512, m), l3 = field_cache(3, 2048, m);
        if (!l2) {
            EXPECT_TRUE(info.caches.empty()) << describe(info);
        } else {
            expect_caches(info.caches, {*l2, *l3});
        }
    }
}

}  // namespace
}  // namespace cpuprobe_test
