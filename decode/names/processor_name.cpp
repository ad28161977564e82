#include "decode/names/processor_name.h"

#include <cstring>
#include <vector>

#include "decode/names/brand_pattern.h"
#include "decode/names/name_table.h"

namespace cpuprobe::decode {
namespace {

using names::CoreKind;
using names::NameRow;
using names::Range;
using names::VendorTable;

// Brands that emulators and hypervisors give their default CPU models, whose
// signatures are made up to look like some older processor (QEMU's qemu32,
// qemu64, kvm32 and kvm64 claim P6, K7, Pentium M or Pentium 4 signatures;
// x86 emulation on Windows on Arm claims a family 15h or 0Fh part). They
// name no processor. Sources: QEMU target/i386/cpu.c, its builtin CPU models.
constexpr const char *kInventedBrands =
    "QEMU Virtual CPU|Common KVM processor|Common 32-bit KVM processor|Virtual CPU @";

const VendorTable *table_for(std::string_view vendor_id) {
    const names::VendorTables all = names::vendor_tables();
    for (std::size_t t = 0; t < all.count; ++t) {
        for (const char *id : all.tables[t]->vendor_ids) {
            if (id && vendor_id == id) return all.tables[t];
        }
    }
    return nullptr;
}

// Whether the processor asked about may be one the row describes: every
// test the row makes passes, or asks about something the query leaves empty.
bool may_fit(Range range, const std::optional<unsigned> &value) { return range.all() || !value || range.holds(*value); }

bool may_fit(CoreKind kind, const NameQuery &q) {
    switch (kind) {
        case CoreKind::any: return true;
        case CoreKind::intel_core: return !q.intel_core_type || *q.intel_core_type == 0x40;
        case CoreKind::intel_atom:
            if (q.intel_core_type) return *q.intel_core_type == 0x20;
            return q.intel_hybrid.value_or(true);  // a part that is not hybrid kept only its Core cores
        case CoreKind::amd_performance: return !q.amd_core_type || *q.amd_core_type == 0;
        case CoreKind::amd_efficiency: return !q.amd_core_type || *q.amd_core_type == 1;
    }
    return false;
}

bool may_fit(const NameRow &row, const NameQuery &q) {
    if (row.family != q.family || !row.model.holds(q.model) || !row.stepping.holds(q.stepping)) return false;
    // A processor without a brand string is named by the rows that need none.
    if (row.brand && (q.brand.empty() || !names::brand_matches(row.brand, q.brand))) return false;
    std::optional<unsigned> native;
    if (q.intel_native_model) native = *q.intel_native_model;
    return may_fit(row.l2_kib, q.l2_kib) && may_fit(row.l3_kib, q.l3_kib) && may_fit(row.cores, q.cores) &&
           may_fit(row.native_model, native) && may_fit(row.core, q);
}

// The name every candidate gives, or none when they differ.
std::optional<std::string> agreed(const std::vector<const NameRow *> &rows, const char *NameRow::*name) {
    if (rows.empty()) return std::nullopt;
    const char *first = rows.front()->*name;
    for (const NameRow *row : rows) {
        const char *other = row->*name;
        if ((first == nullptr) != (other == nullptr) || (first && std::strcmp(first, other) != 0)) return std::nullopt;
    }
    if (!first) return std::nullopt;
    return std::string(first);
}

}  // namespace

ProcessorName name_processor(const NameQuery &q) {
    if (!q.brand.empty() && names::brand_matches(kInventedBrands, q.brand)) return {};
    const VendorTable *table = table_for(q.vendor_id);
    if (!table) return {};

    // Every row that may fit. A row with a brand pattern
    // refines the rows without one that it meets: where it fits, they do not.
    std::vector<const NameRow *> fitting;
    for (std::size_t i = 0; i < table->row_count; ++i) {
        if (may_fit(table->rows[i], q)) fitting.push_back(&table->rows[i]);
    }
    std::vector<const NameRow *> candidates;
    for (const NameRow *row : fitting) {
        bool refined = false;
        for (const NameRow *other : fitting) {
            if (!row->brand && other->brand && names::rows_meet(*row, *other)) refined = true;
        }
        if (!refined) candidates.push_back(row);
    }
    return {agreed(candidates, &NameRow::uarch), agreed(candidates, &NameRow::codename)};
}

namespace names {

VendorTables vendor_tables() {
    static const VendorTable *const kAll[] = {&kIntelNames,  &kAmdNames,  &kHygonNames, &kCentaurNames,   &kCyrixNames,
                                              &kNexGenNames, &kRiseNames, &kSisNames,   &kTransmetaNames, &kNscNames,
                                              &kVortexNames, &kRdcNames,  &kUmcNames};
    return {kAll, sizeof kAll / sizeof kAll[0]};
}

}  // namespace names
}  // namespace cpuprobe::decode
