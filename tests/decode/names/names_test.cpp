// Naming processors (decode/names): the tables' consistency, the brand
// patterns, how the lookup decides and how it declines to, and the parts
// whose names only the brand, a cache size or a core type tells.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "decode/names/brand_pattern.h"
#include "decode/names/name_table.h"
#include "decode/names/processor_name.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::decode::name_processor;
using cpuprobe::decode::NameQuery;
using cpuprobe::decode::names::brand_matches;
using cpuprobe::decode::names::CoreKind;
using cpuprobe::decode::names::NameRow;
using cpuprobe::decode::names::rows_meet;
using cpuprobe::decode::names::vendor_tables;
using cpuprobe::decode::names::VendorTable;

// A brand every alternative of `pattern` describes at its plainest: digits
// as 0, runs as a blank. Two brand rows that meet must not both take one.
std::vector<std::string> examples(std::string_view pattern) {
    std::vector<std::string> out;
    std::string text;
    for (std::size_t i = 0; i <= pattern.size(); ++i) {
        const char c = i < pattern.size() ? pattern[i] : '|';
        if (c == '|') {
            out.push_back(text);
            text.clear();
        } else if (c == '#') {
            text += '0';
        } else if (c == '*') {
            text += ' ';
        } else if (c != '^' || !text.empty()) {
            text += c;
        }
    }
    return out;
}

std::string describe(const VendorTable &table, std::size_t i) {
    const NameRow &r = table.rows[i];
    char text[96];
    std::snprintf(text, sizeof text, "%s row %zu (family %Xh, models %Xh-%Xh)", table.vendor, i, r.family, r.model.lo,
                  r.model.hi);
    return std::string(text) + (r.brand ? std::string(", \"") + r.brand + "\"" : "");
}

TEST(NameTables, NoTwoRowsOfOneTableOverlap) {
    // Rows that one processor could fit must be told apart by what they test:
    // a brand pattern refines the rows without one (the lookup prefers it),
    // but two rows without, or two with patterns one brand fits, would leave
    // the name to the table's order.
    unsigned rows = 0, refinements = 0;
    const auto all = vendor_tables();
    for (std::size_t t = 0; t < all.count; ++t) {
        const VendorTable &table = *all.tables[t];
        for (std::size_t i = 0; i < table.row_count; ++i, ++rows) {
            const NameRow &a = table.rows[i];
            EXPECT_LE(a.model.lo, a.model.hi) << describe(table, i);
            EXPECT_LE(a.stepping.lo, a.stepping.hi) << describe(table, i);
            for (std::size_t j = i + 1; j < table.row_count; ++j) {
                const NameRow &b = table.rows[j];
                if (!rows_meet(a, b)) continue;
                if (!a.brand && !b.brand) {
                    ADD_FAILURE() << describe(table, i) << " overlaps " << describe(table, j);
                } else if (a.brand && b.brand) {
                    for (const std::string &brand : examples(a.brand)) {
                        EXPECT_FALSE(brand_matches(b.brand, brand))
                            << "\"" << brand << "\" fits " << describe(table, i) << " and " << describe(table, j);
                    }
                    for (const std::string &brand : examples(b.brand)) {
                        EXPECT_FALSE(brand_matches(a.brand, brand))
                            << "\"" << brand << "\" fits " << describe(table, j) << " and " << describe(table, i);
                    }
                } else {
                    ++refinements;
                }
            }
        }
    }
    std::printf("name tables: %zu vendors, %u rows, %u brand refinements\n", all.count, rows, refinements);
    EXPECT_GT(rows, 300u);
}

TEST(NameTables, EachVendorIdHasOneTableAndEachTableItsVendorsCoreKinds) {
    std::map<std::string, std::string> owner;
    const auto all = vendor_tables();
    for (std::size_t t = 0; t < all.count; ++t) {
        const VendorTable &table = *all.tables[t];
        for (const char *id : table.vendor_ids) {
            if (!id) continue;
            EXPECT_EQ(std::string(id).size(), 12u) << id;
            EXPECT_TRUE(owner.emplace(id, table.vendor).second) << id << " in two tables";
        }
        const bool intel = std::string(table.vendor) == "Intel", amd = std::string(table.vendor) == "AMD";
        for (std::size_t i = 0; i < table.row_count; ++i) {
            const CoreKind kind = table.rows[i].core;
            const bool intel_kind = kind == CoreKind::intel_core || kind == CoreKind::intel_atom;
            const bool amd_kind = kind == CoreKind::amd_performance || kind == CoreKind::amd_efficiency;
            EXPECT_TRUE(intel || !intel_kind) << describe(table, i);
            EXPECT_TRUE(amd || !amd_kind) << describe(table, i);
        }
    }
}

// The families each vendor's processors report, in hex as the vendors write
// them, and for those from 0Ah up, where hex and decimal part, the cores each
// holds: a family copied from "19h" as 19 is 13h, which AMD never made;
// "17h" copied as 17 is 11h, AMD's Griffin, a K8 core and not a Zen.
struct VendorFamily {
    const char *vendor;  // VendorTable::vendor
    unsigned family;
    std::set<std::string> uarchs;  // empty below 0Ah: those read alike in hex and decimal
};

// clang-format off
const VendorFamily kVendorFamilies[] = {
    // Intel: AP-485 (4-6, 0Fh), the SDM vol. 4 table 2-1, the Xeon Phi
    // coprocessor's guide (0Bh), Linux intel-family.h (its IFM(18, ...) and
    // IFM(19, ...) are 12h and 13h)
    {"Intel", 0x4, {}}, {"Intel", 0x5, {}}, {"Intel", 0x6, {}},
    {"Intel", 0xB, {"Knights Corner"}},
    {"Intel", 0xF, {"NetBurst"}},
    {"Intel", 0x12, {"Coyote Cove", "Arctic Wolf"}},
    {"Intel", 0x13, {"Panther Cove"}},
    // AMD: the Processor Recognition note (4-6), the revision guide or PPR of each later family
    {"AMD", 0x4, {}}, {"AMD", 0x5, {}}, {"AMD", 0x6, {}},
    {"AMD", 0xF, {"K8"}},
    {"AMD", 0x10, {"K10"}},
    {"AMD", 0x11, {"K8"}},   // Griffin
    {"AMD", 0x12, {"K10"}},  // Llano
    {"AMD", 0x14, {"Bobcat"}},
    {"AMD", 0x15, {"Bulldozer", "Piledriver", "Steamroller", "Excavator"}},
    {"AMD", 0x16, {"Jaguar", "Puma"}},
    {"AMD", 0x17, {"Zen", "Zen+", "Zen 2"}},
    {"AMD", 0x19, {"Zen 3", "Zen 3+", "Zen 4", "Zen 4c"}},
    {"AMD", 0x1A, {"Zen 5", "Zen 5c", "Zen 6"}},
    {"Hygon", 0x18, {"Zen"}},  // Linux hygon.c
    // Centaur, VIA and Zhaoxin: Linux centaur.c, VIA's and Zhaoxin's models
    {"Centaur", 0x5, {}}, {"Centaur", 0x6, {}}, {"Centaur", 0x7, {}},
    // The smaller makers: their data books, Linux cyrix.c, umc.c, vortex.c, transmeta.c
    {"Cyrix", 0x4, {}}, {"Cyrix", 0x5, {}}, {"Cyrix", 0x6, {}},
    {"NexGen", 0x5, {}}, {"Rise", 0x5, {}}, {"SiS", 0x5, {}}, {"NSC", 0x5, {}}, {"RDC", 0x5, {}},
    {"Transmeta", 0x5, {}}, {"Transmeta", 0xF, {"Efficeon"}},
    {"DM&P", 0x5, {}}, {"DM&P", 0x6, {}},
    {"UMC", 0x4, {}},
};
// clang-format on

TEST(NameTables, EachRowsFamilyIsOneItsVendorMakesWithTheCoresThatFamilyHolds) {
    std::set<std::pair<std::string, unsigned>> used;
    const auto all = vendor_tables();
    for (std::size_t t = 0; t < all.count; ++t) {
        const VendorTable &table = *all.tables[t];
        for (std::size_t i = 0; i < table.row_count; ++i) {
            const NameRow &row = table.rows[i];
            const VendorFamily *known = nullptr;
            for (const VendorFamily &f : kVendorFamilies) {
                if (table.vendor == std::string(f.vendor) && row.family == f.family) known = &f;
            }
            if (!known) {
                ADD_FAILURE() << describe(table, i) << ": not a family " << table.vendor
                              << " makes: a hex family written in decimal, or a decimal one in hex?";
                continue;
            }
            used.emplace(known->vendor, known->family);
            if (row.uarch && !known->uarchs.empty()) {
                EXPECT_EQ(known->uarchs.count(row.uarch), 1u)
                    << describe(table, i) << ": " << row.uarch << " is not of this family";
            }
        }
    }
    // And each family listed has a row: one the list itself wrote in decimal would have none.
    for (const VendorFamily &f : kVendorFamilies) {
        EXPECT_EQ(used.count({f.vendor, f.family}), 1u)
            << f.vendor << " family " << std::hex << f.family << "h: no row of this family";
    }
}

TEST(BrandPattern, AlternativesDigitsRunsAndAnchors) {
    struct Case {
        const char *pattern, *brand;
        bool fits;
    };
    const Case cases[] = {
        {"Xeon(R) CPU*51##", "Intel(R) Xeon(R) CPU            5160  @ 3.00GHz", true},
        {"Xeon(R) CPU*51##", "Intel(R) Xeon(R) CPU           E5345  @ 2.33GHz", false},
        {"Xeon(R) CPU*51##", "Intel(R) Xeon(R) CPU 51x0", false},  // '#' is a digit only
        {"Xeon(R) CPU*51##", "Intel(R) Core(TM)2 CPU 5160", false},
        {"Q6###|Q9###", "Intel(R) Core(TM)2 Quad CPU    Q9550  @ 2.83GHz", true},
        {"Q6###|Q9###", "Intel(R) Core(TM)2 Quad CPU    Q8200  @ 2.33GHz", false},
        {"CPU*E6###", "Intel(R) Core(TM)2 Duo CPUE6600", true},  // '*' may take nothing
        {"^AMD Sempron", "AMD Sempron(tm) Processor 3000+", true},
        {"^AMD Sempron", "Mobile AMD Sempron(tm) Processor 3000+", false},
        {"Ryzen", "AMD RYZEN AI MAX+ 395", false},  // case counts
        {"Xeon", "", false},
    };
    for (const Case &c : cases) EXPECT_EQ(brand_matches(c.pattern, c.brand), c.fits) << c.pattern << " / " << c.brand;
}

// A query for a signature and brand, the rest set by the caller.
NameQuery query(const char *vendor, unsigned family, unsigned model, unsigned stepping, const char *brand = "") {
    NameQuery q;
    q.vendor_id = vendor;
    q.family = family;
    q.model = model;
    q.stepping = stepping;
    q.brand = brand;
    return q;
}

constexpr const char *kIntel = "GenuineIntel", *kAmd = "AuthenticAMD";

std::string text(const std::optional<std::string> &name) { return name.value_or("(none)"); }

TEST(NameProcessor, NamesNothingForAnUnknownVendorOrSignature) {
    for (const NameQuery &q : {query("GenuineIotel", 0x6, 0x3C, 3), query("CentaurHauls", 0x7, 0xFF, 0),
                               query(kAmd, 0x30, 0, 0), query(kIntel, 0x6, 0xFF, 0), query("", 0x6, 0x3C, 3)}) {
        const auto name = name_processor(q);
        EXPECT_FALSE(name.uarch) << q.vendor_id << " " << q.model;
        EXPECT_FALSE(name.codename) << q.vendor_id << " " << q.model;
    }
    // The vendor string as the processor gives it, blanks and all.
    EXPECT_EQ(text(name_processor(query("  Shanghai  ", 0x7, 0x3B, 0)).codename), "LuJiaZui");
    EXPECT_FALSE(name_processor(query("Shanghai", 0x7, 0x3B, 0)).codename);
}

TEST(NameProcessor, AnEmulatorsMadeUpSignatureNamesNothing) {
    // QEMU's qemu64 on Intel hosts claims a Pentium M, its kvm64 a Pentium 4.
    EXPECT_FALSE(name_processor(query(kIntel, 0x6, 0x0D, 3, "QEMU Virtual CPU version 2.5+")).uarch);
    EXPECT_FALSE(name_processor(query(kIntel, 0xF, 6, 1, "Common KVM processor")).codename);
    EXPECT_EQ(text(name_processor(query(kIntel, 0x6, 0x0D, 6, "Intel(R) Pentium(R) M processor 1.73GHz")).codename),
              "Dothan");
}

TEST(NameProcessor, ACacheSizeDecidesAndLeavesTheCodenameOpenWhenUnknown) {
    // Family 6 model 5: Celeron without L2, Pentium II, Pentium II Xeon (AP-485).
    const std::pair<std::optional<unsigned>, const char *> cases[] = {
        {0u, "Covington"}, {512u, "Deschutes"}, {2048u, "Drake"}, {std::nullopt, "(none)"}};
    for (const auto &[l2, codename] : cases) {
        NameQuery q = query(kIntel, 0x6, 5, 2);
        q.l2_kib = l2;
        const auto name = name_processor(q);
        EXPECT_EQ(text(name.uarch), "P6");
        EXPECT_EQ(text(name.codename), codename) << l2.value_or(9999);
    }
}

TEST(NameProcessor, TheBrandRefinesAndAnUnknownBrandLeavesTheCodenameOpen) {
    // Family 6 model 0Fh: one 65 nm die, sold under many code names.
    const std::pair<const char *, const char *> cases[] = {
        {"Intel(R) Xeon(R) CPU            5160  @ 3.00GHz", "Woodcrest"},
        {"Intel(R) Xeon(R) CPU           E5345  @ 2.33GHz", "Clovertown"},
        {"Intel(R) Core(TM)2 CPU         T7200  @ 2.00GHz", "Merom"},
        {"Intel(R) Core(TM)2 Duo CPU     E6600  @ 2.40GHz", "Conroe"},
        {"Intel(R) Core(TM)2 Quad CPU    Q6600  @ 2.40GHz", "Kentsfield"},
        {"Genuine Intel(R) CPU                  @ 2.66GHz", "(none)"},  // a sample
        {"", "(none)"},
    };
    for (const auto &[brand, codename] : cases) {
        const auto name = name_processor(query(kIntel, 0x6, 0x0F, 6, brand));
        EXPECT_EQ(text(name.uarch), "Core") << brand;
        EXPECT_EQ(text(name.codename), codename) << brand;
    }
}

TEST(NameProcessor, ABrandRefinesOnlyWhereItsOtherTestsHold) {
    // Family 0Fh model 6: a Xeon without L3 is Dempsey, with one Tulsa; until
    // the L3 is known the brand alone does not decide.
    NameQuery q = query(kIntel, 0xF, 6, 8, "Intel(R) Xeon(TM) CPU 3.40GHz");
    EXPECT_EQ(text(name_processor(q).codename), "(none)");
    q.l3_kib = 0;
    EXPECT_EQ(text(name_processor(q).codename), "Dempsey");
    q.l3_kib = 16384;
    EXPECT_EQ(text(name_processor(q).codename), "Tulsa");
    EXPECT_EQ(text(name_processor(q).uarch), "NetBurst");
}

TEST(NameProcessor, OnHybridPartsTheCoreTypePicksTheUarchAndThePackageKeepsItsCodename) {
    NameQuery q = query(kIntel, 0x6, 0x97, 2, "12th Gen Intel(R) Core(TM) i9-12900K");
    EXPECT_FALSE(name_processor(q).uarch);  // which core?
    EXPECT_EQ(text(name_processor(q).codename), "Alder Lake-S");
    q.intel_core_type = 0x40;
    EXPECT_EQ(text(name_processor(q).uarch), "Golden Cove");
    q.intel_core_type = 0x20;
    EXPECT_EQ(text(name_processor(q).uarch), "Gracemont");
    EXPECT_EQ(text(name_processor(q).codename), "Alder Lake-S");

    // Not hybrid: the E-cores are fused off (an i5-12400 on the same model).
    NameQuery p_only = query(kIntel, 0x6, 0x97, 5, "12th Gen Intel(R) Core(TM) i5-12400");
    p_only.intel_hybrid = false;
    EXPECT_EQ(text(name_processor(p_only).uarch), "Golden Cove");

    // Arrow Lake-H mixes two kinds of Atom cores, told by the native model ID.
    NameQuery arl = query(kIntel, 0x6, 0xC5, 2, "Intel(R) Core(TM) Ultra 9 285H");
    arl.intel_core_type = 0x20;
    EXPECT_FALSE(name_processor(arl).uarch);
    arl.intel_native_model = 2;
    EXPECT_EQ(text(name_processor(arl).uarch), "Crestmont");
    arl.intel_native_model = 3;
    EXPECT_EQ(text(name_processor(arl).uarch), "Skymont");
    arl.intel_core_type = 0x40;
    EXPECT_EQ(text(name_processor(arl).uarch), "Lion Cove");

    // AMD's 0x80000026 core type: Strix Point's Zen 5 and Zen 5c cores.
    NameQuery strix = query(kAmd, 0x1A, 0x24, 0, "AMD Ryzen AI 9 HX 370 w/ Radeon 890M");
    EXPECT_FALSE(name_processor(strix).uarch);
    strix.amd_core_type = 0;
    EXPECT_EQ(text(name_processor(strix).uarch), "Zen 5");
    strix.amd_core_type = 1;
    EXPECT_EQ(text(name_processor(strix).uarch), "Zen 5c");
    EXPECT_EQ(text(name_processor(strix).codename), "Strix Point");
}

// Parts that share a signature with others, and what tells them apart.
struct Known {
    const char *vendor;
    unsigned family, model, stepping;
    const char *brand;
    std::optional<unsigned> l2_kib, l3_kib, cores;
    const char *uarch, *codename;  // "(none)" when the registers do not tell
};

// clang-format off
const Known kKnown[] = {
    // Intel family 6 model 9Eh and 8Eh, told by stepping, then by brand
    {kIntel, 0x6, 0x9E, 0x9, "Intel(R) Core(TM) i7-7700K CPU @ 4.20GHz", {}, {}, {}, "Skylake", "Kaby Lake"},
    {kIntel, 0x6, 0x9E, 0xA, "Intel(R) Core(TM) i7-8700K CPU @ 3.70GHz", {}, {}, {}, "Skylake", "Coffee Lake"},
    {kIntel, 0x6, 0x9E, 0xD, "Intel(R) Core(TM) i9-9900K CPU @ 3.60GHz", {}, {}, {}, "Skylake", "Coffee Lake"},
    {kIntel, 0x6, 0xA5, 0x5, "Intel(R) Core(TM) i9-10900K CPU @ 3.70GHz", {}, {}, {}, "Skylake", "Comet Lake"},
    {kIntel, 0x6, 0x8E, 0x9, "Intel(R) Core(TM) i5-7200U CPU @ 2.50GHz", {}, {}, {}, "Skylake", "Kaby Lake"},
    {kIntel, 0x6, 0x8E, 0x9, "Intel(R) Core(TM) m3-8100Y CPU @ 1.10GHz", {}, {}, {}, "Skylake", "Amber Lake"},
    {kIntel, 0x6, 0x8E, 0xA, "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz", {}, {}, {}, "Skylake", "Kaby Lake-R"},
    {kIntel, 0x6, 0x8E, 0xA, "Intel(R) Core(TM) i5-8259U CPU @ 2.30GHz", {}, {}, {}, "Skylake", "Coffee Lake"},
    {kIntel, 0x6, 0x8E, 0xC, "Intel(R) Core(TM) i7-8665U CPU @ 1.90GHz", {}, {}, {}, "Skylake", "Whiskey Lake"},
    {kIntel, 0x6, 0x8E, 0xC, "Intel(R) Core(TM) i5-10210U CPU @ 1.60GHz", {}, {}, {}, "Skylake", "Comet Lake"},
    {kIntel, 0x6, 0x55, 0x4, "Intel(R) Xeon(R) Gold 6154 CPU @ 3.00GHz", {}, {}, {}, "Skylake", "Skylake-SP"},
    {kIntel, 0x6, 0x55, 0x7, "Intel(R) Xeon(R) Gold 6248 CPU @ 2.50GHz", {}, {}, {}, "Skylake", "Cascade Lake-SP"},
    {kIntel, 0x6, 0x55, 0xB, "Intel(R) Xeon(R) Platinum 8380H CPU @ 2.90GHz", {}, {}, {}, "Skylake", "Cooper Lake"},
    // Intel's 45 nm parts, by brand
    {kIntel, 0x6, 0x17, 0xA, "Intel(R) Core(TM)2 Duo CPU     E8400  @ 3.00GHz", {}, {}, {}, "Core", "Wolfdale"},
    {kIntel, 0x6, 0x17, 0xA, "Intel(R) Core(TM)2 Quad CPU    Q9650  @ 3.00GHz", {}, {}, {}, "Core", "Yorkfield"},
    {kIntel, 0x6, 0x17, 0xA, "Intel(R) Core(TM)2 Quad CPU    Q9000  @ 2.00GHz", {}, {}, {}, "Core", "Penryn"},
    {kIntel, 0x6, 0x17, 0x6, "Intel(R) Xeon(R) CPU           X5460  @ 3.16GHz", {}, {}, {}, "Core", "Harpertown"},
    // NetBurst: the L2 size and the core count tell the Prescott dies apart
    {kIntel, 0xF, 4, 3, "Intel(R) Pentium(R) 4 CPU 3.40GHz", 2048u, {}, 1u, "NetBurst", "Prescott-2M"},
    {kIntel, 0xF, 4, 1, "Intel(R) Celeron(R) D CPU 2.66GHz", 256u, {}, 1u, "NetBurst", "Prescott"},
    {kIntel, 0xF, 4, 7, "Intel(R) Pentium(R) D CPU 3.00GHz", 1024u, {}, 2u, "NetBurst", "Smithfield"},
    {kIntel, 0xF, 4, 7, "Intel(R) Pentium(R) D CPU 3.00GHz", 1024u, {}, {}, "NetBurst", "(none)"},
    {kIntel, 0xF, 6, 5, "Intel(R) Pentium(R) D CPU 3.40GHz", 2048u, 0u, 2u, "NetBurst", "Presler"},
    {kIntel, 0xF, 2, 9, "Intel(R) Xeon(TM) CPU 2.80GHz", 512u, 0u, 1u, "NetBurst", "Prestonia"},
    // AMD: the L2 size tells the K7 dies, the brand the K8 product lines
    {kAmd, 0x6, 0xA, 0, "AMD Athlon(tm) XP 2500+", 512u, {}, {}, "K7", "Barton"},
    {kAmd, 0x6, 0xA, 0, "AMD Sempron(tm)   2800+", 256u, {}, {}, "K7", "Thorton"},
    {kAmd, 0x6, 0x8, 1, "AMD Duron(tm) processor", 64u, {}, {}, "K7", "Applebred"},
    {kAmd, 0xF, 0x2F, 2, "AMD Sempron(tm) Processor 3400+", 256u, {}, 1u, "K8", "Palermo"},
    {kAmd, 0xF, 0x2C, 2, "Mobile AMD Sempron(tm) Processor 3000+", 128u, {}, 1u, "K8", "Albany"},
    {kAmd, 0xF, 0x25, 1, "AMD Opteron(tm) Processor 248", 1024u, {}, 1u, "K8", "Troy"},
    {kAmd, 0x10, 0x4, 2, "AMD Phenom(tm) II X4 965 Processor", 512u, {}, 4u, "K10", "Deneb"},
    {kAmd, 0x10, 0x4, 2, "Quad-Core AMD Opteron(tm) Processor 2384", 512u, {}, 4u, "K10", "Shanghai"},
    // AMD: a model each for desktop and mobile dies; Zen 3+ has its own models
    {kAmd, 0x19, 0x21, 0, "AMD Ryzen 7 5800X 8-Core Processor", {}, {}, {}, "Zen 3", "Vermeer"},
    {kAmd, 0x19, 0x50, 0, "AMD Ryzen 7 5800U with Radeon Graphics", {}, {}, {}, "Zen 3", "Cezanne"},
    {kAmd, 0x19, 0x50, 0, "AMD Ryzen 7 5825U with Radeon Graphics", {}, {}, {}, "Zen 3", "Barcelo"},
    {kAmd, 0x19, 0x44, 1, "AMD Ryzen 7 7735HS with Radeon Graphics", {}, {}, {}, "Zen 3+", "Rembrandt"},
    {kAmd, 0x19, 0x61, 2, "AMD Ryzen 9 7945HX with Radeon Graphics", {}, {}, {}, "Zen 4", "Dragon Range"},
    {kAmd, 0x19, 0x61, 2, "AMD Ryzen 9 7950X 16-Core Processor", {}, {}, {}, "Zen 4", "Raphael"},
    {kAmd, 0x19, 0xA0, 1, "AMD EPYC 8534P 64-Core Processor", {}, {}, {}, "Zen 4c", "Siena"},
    {kAmd, 0x19, 0x78, 0, "AMD Ryzen Z1", {}, {}, {}, "(none)", "Phoenix 2"},  // Zen 4 and Zen 4c cores alike to CPUID
    {kAmd, 0x17, 0x01, 1, "AMD EPYC 7601 32-Core Processor", {}, {}, {}, "Zen", "Naples"},
    {kAmd, 0x17, 0x08, 2, "AMD Ryzen Threadripper 2990WX 32-Core Processor", {}, {}, {}, "Zen+", "Colfax"},
    {kAmd, 0x1A, 0x11, 0, "AMD EPYC 9965 192-Core Processor", {}, {}, {}, "Zen 5c", "Turin Dense"},
    {"HygonGenuine", 0x18, 0x00, 2, "Hygon C86 3185  8-core Processor", {}, {}, {}, "Zen", "Dhyana"},
    // Centaur and Zhaoxin: steppings, and one signature sold by both
    {"CentaurHauls", 0x6, 0x7, 3, "VIA Samuel 2", {}, {}, {}, "Samuel", "Samuel 2"},
    {"CentaurHauls", 0x6, 0x7, 8, "VIA Ezra", {}, {}, {}, "Samuel", "Ezra"},
    {"CentaurHauls", 0x5, 0x8, 7, "IDT WinChip 2-3D", {}, {}, {}, "WinChip 2", "WinChip 2A"},
    {"CentaurHauls", 0x6, 0xF, 0xE, "VIA Eden X4 C4250@1.2+GHz", {}, {}, {}, "Isaiah", "Isaiah"},
    {"CentaurHauls", 0x6, 0xF, 0xE, "ZHAOXIN KaiXian ZX-C+ C4580@1.83GHz", {}, {}, {}, "ZhangJiang", "ZhangJiang"},
    // The smaller makers
    {"CyrixInstead", 0x6, 0x0, 1, "", {}, {}, {}, "6x86MX", "M2"},
    {"GenuineTMx86", 0x5, 0x4, 3, "Transmeta(tm) Crusoe(tm) Processor TM5800", {}, {}, {}, "Crusoe", "Crusoe"},
    {"Geode by NSC", 0x5, 0x5, 1, "Geode(TM) Integrated Processor by National Semi", {}, {}, {},
     "Geode GX", "Geode GX2"},
    {"Vortex86 SoC", 0x5, 0x8, 6, "", {}, {}, {}, "Vortex86", "Vortex86MX"},
    {"UMC UMC UMC ", 0x4, 0x2, 3, "", {}, {}, {}, "U5", "U5S"},
};
// clang-format on

TEST(NameProcessor, PartsThatShareASignatureAreToldApartByWhatTheRegistersAdd) {
    for (const Known &k : kKnown) {
        NameQuery q = query(k.vendor, k.family, k.model, k.stepping, k.brand);
        q.l2_kib = k.l2_kib;
        q.l3_kib = k.l3_kib;
        q.cores = k.cores;
        const auto name = name_processor(q);
        EXPECT_EQ(text(name.uarch), k.uarch) << k.brand;
        EXPECT_EQ(text(name.codename), k.codename) << k.brand;
    }
}

}  // namespace
}  // namespace cpuprobe_test
