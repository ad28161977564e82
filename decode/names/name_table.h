// The tables that name processors: one per vendor, each row a range of
// signatures and what else decides, with the two names it gives. Data only;
// processor_name.cpp reads them, docs/names.md says how.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cpuprobe::decode::names {

// An inclusive range; the default one holds every value.
struct Range {
    unsigned lo = 0, hi = ~0u;
    constexpr bool all() const { return lo == 0 && hi == ~0u; }
    constexpr bool holds(unsigned v) const { return lo <= v && v <= hi; }
    constexpr bool meets(Range o) const { return lo <= o.hi && o.lo <= hi; }
};

// Which kind of core a row names, on parts that report one.
enum class CoreKind : uint8_t {
    any,
    intel_core,       // leaf 0x1A core type 0x40
    intel_atom,       // leaf 0x1A core type 0x20
    amd_performance,  // 0x80000026 core type 0
    amd_efficiency,   // 0x80000026 core type 1
};

struct NameRow {
    // Which signatures, as leaf 1 displays them (extended fields added). The
    // tables write family and model in hex, as the vendors' manuals do
    // (family 1Ah: 0x1A): "19h" copied as 19 would be family 13h, which
    // tests/decode/names/names_test.cpp would find is no family AMD makes.
    unsigned family = 0;
    Range model{0, 0}, stepping;  // every stepping unless set
    // What else decides, each "any" unless set:
    const char *brand = nullptr;  // a brand pattern (brand_pattern.h); such rows refine the rows without one
    Range l2_kib, l3_kib, cores;
    CoreKind core = CoreKind::any;
    Range native_model;  // leaf 0x1A EAX[23:0]
    // What it gives; nullptr: unknown.
    const char *uarch = nullptr, *codename = nullptr;

    // Builders, so a table reads as one line per row:
    //   at(0x6, 0x97).on(CoreKind::intel_atom).is(kGracemont, "Alder Lake-S")
    constexpr NameRow steppings(unsigned lo, unsigned hi) const { return with(&NameRow::stepping, {lo, hi}); }
    constexpr NameRow l2(unsigned lo, unsigned hi) const { return with(&NameRow::l2_kib, {lo, hi}); }
    constexpr NameRow l3(unsigned lo, unsigned hi) const { return with(&NameRow::l3_kib, {lo, hi}); }
    constexpr NameRow core_count(unsigned lo, unsigned hi) const { return with(&NameRow::cores, {lo, hi}); }
    constexpr NameRow native(unsigned id) const { return with(&NameRow::native_model, {id, id}); }
    constexpr NameRow on(CoreKind kind) const {
        NameRow r = *this;
        r.core = kind;
        return r;
    }
    constexpr NameRow named(const char *pattern) const {
        NameRow r = *this;
        r.brand = pattern;
        return r;
    }
    constexpr NameRow is(const char *u, const char *c) const {
        NameRow r = *this;
        r.uarch = u;
        r.codename = c;
        return r;
    }

private:
    constexpr NameRow with(Range NameRow::*field, Range value) const {
        NameRow r = *this;
        r.*field = value;
        return r;
    }
};

// Rows for one model, or for a range of models, of one family.
constexpr NameRow at(unsigned family, unsigned first_model, unsigned last_model) {
    NameRow r;
    r.family = family;
    r.model = {first_model, last_model};
    return r;
}
constexpr NameRow at(unsigned family, unsigned model) { return at(family, model, model); }

// Anything above this many KiB or cores: an open end of a range.
constexpr unsigned kMore = ~0u;

// Could one processor fit both rows, brands aside?
constexpr bool rows_meet(const NameRow &a, const NameRow &b) {
    const bool kinds = a.core == CoreKind::any || b.core == CoreKind::any || a.core == b.core;
    return a.family == b.family && a.model.meets(b.model) && a.stepping.meets(b.stepping) && a.l2_kib.meets(b.l2_kib) &&
           a.l3_kib.meets(b.l3_kib) && a.cores.meets(b.cores) && a.native_model.meets(b.native_model) && kinds;
}

struct VendorTable {
    const char *vendor;         // for messages: "Intel"
    const char *vendor_ids[3];  // the leaf 0 strings it covers; unused ones nullptr
    const NameRow *rows;
    std::size_t row_count;
};

// The tables, one per vendor (intel_names.cpp, amd_names.cpp, ...).
extern const VendorTable kIntelNames, kAmdNames, kHygonNames, kCentaurNames;
extern const VendorTable kCyrixNames, kNexGenNames, kRiseNames, kSisNames, kTransmetaNames, kNscNames, kVortexNames,
    kRdcNames, kUmcNames;

// Every table, for the lookup and for tests.
struct VendorTables {
    const VendorTable *const *tables;
    std::size_t count;
};
VendorTables vendor_tables();

}  // namespace cpuprobe::decode::names
