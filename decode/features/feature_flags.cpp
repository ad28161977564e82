#include "decode/features/feature_flags.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "decode/features/feature_table.h"
#include "model/bits.h"

namespace cpuprobe::decode {
namespace {

uint32_t pick(const Registers &r, Reg reg) {
    switch (reg) {
        case Reg::eax: return r.eax;
        case Reg::ebx: return r.ebx;
        case Reg::ecx: return r.ecx;
        case Reg::edx: return r.edx;
    }
    return 0;
}

// Subleaves above 0 exist only where subleaf 0 announces them: leaf 7 gives
// its last subleaf in EAX, leaf 0xF the resource types it monitors in EDX
// (bit 1: the L3, subleaf 1), leaf 0x10 those it allocates in EBX (bit n:
// subleaf n). Elsewhere a processor answers with another subleaf's data.
bool announced(const CpuidView &cpu, uint32_t leaf, uint32_t subleaf) {
    if (subleaf == 0) return true;
    switch (leaf) {
        case 0x7: return subleaf <= cpu.query(0x7, 0).eax;
        case 0xD: return true;
        case 0xF: return subleaf < 32 && bit(cpu.query(0xF, 0).edx, subleaf);
        case 0x10: return subleaf < 32 && bit(cpu.query(0x10, 0).ebx, subleaf);
        default: return false;
    }
}

constexpr unsigned kXsaveBit = 26;  // leaf 1 ECX: XSAVE, and with it leaf 0xD's subleaf 1

// Whether the processor answers (leaf, subleaf), which a dump then should
// hold: a leaf up to its range's maximum, and a subleaf its leaf announces
// (leaf 0xD's subleaf 1 wherever XSAVE is).
bool answered(const CpuidView &cpu, uint32_t leaf, uint32_t subleaf) {
    const uint32_t first = leaf & 0xFFFF0000u;
    const LeafRange range = static_cast<LeafRange>(first);
    if (!cpu.present(range) || leaf > cpu.readable_max(range)) return false;
    if (leaf == 0xD && subleaf == 1) return bit(cpu.query(1, 0).ecx, kXsaveBit);
    return announced(cpu, leaf, subleaf);
}

// "leaf 0x7 subleaf 1 is not in the dump: avx_vnni, ... and intel_ppin are unknown".
std::string unknown_flags(uint32_t leaf, uint32_t subleaf, const std::vector<const char *> &flags) {
    constexpr std::size_t kNamed = 8;  // beyond this many, a count
    char where[48];
    if (subleaf == 0)
        std::snprintf(where, sizeof(where), "leaf 0x%x", leaf);
    else
        std::snprintf(where, sizeof(where), "leaf 0x%x subleaf %u", leaf, subleaf);
    std::string names;
    const std::size_t named = flags.size() > kNamed ? kNamed : flags.size();
    for (std::size_t i = 0; i < named; ++i) {
        names += i == 0 ? "" : i + 1 == named && named == flags.size() ? " and " : ", ";
        names += flags[i];
    }
    if (named < flags.size()) names += " and " + std::to_string(flags.size() - named) + " more";
    return std::string(where) + " is not in the dump: " + names + (flags.size() == 1 ? " is unknown" : " are unknown");
}

}  // namespace

unsigned vendor_set(const Identity &id) {
    switch (id.vendor) {
        case Vendor::intel: return kIntelDefined;
        case Vendor::amd:
        case Vendor::hygon: return kAmdDefined;
        case Vendor::centaur:
        case Vendor::zhaoxin:
        case Vendor::via: return kCentaurDefined;  // centaur_designed()
        case Vendor::other: break;
    }
    if (transmeta_vendor(id.vendor_id)) return kTransmetaDefined;
    if (cyrix_vendor(id.vendor_id)) return kCyrixDefined;
    return kOtherVendors;
}

bool invariant_tsc_defined(Vendor vendor) { return vendor != Vendor::other; }

std::vector<std::string> decode_features(const CpuidView &cpu, const Identity &id, std::vector<std::string> &warnings) {
    std::vector<std::string> names;
    const unsigned vendor = vendor_set(id);
    const bool skip_ecx = !defines_leaf1_ecx(id.vendor, cpu.query(1, 0).eax);
    const FeatureTable table = feature_table();
    // The flags of each (leaf, subleaf) the processor answers but a dump
    // lacks: unknown, not absent, though they are read as zeros.
    std::vector<std::pair<RecordedCpuid::Key, std::vector<const char *>>> unknown;
    for (const FeatureBit *row = table.rows; row != table.rows + table.count; ++row) {
        if (!(row->vendors & vendor)) continue;
        if (skip_ecx && row->reg == Reg::ecx && (row->leaf == 1 || row->leaf == 0x80000001u)) continue;
        // Leaf 1 missing leaves more than flags unknown: the decoder says so (decode.cpp).
        if (row->leaf != 1 && !cpu.holds(row->leaf, row->subleaf) && answered(cpu, row->leaf, row->subleaf)) {
            const RecordedCpuid::Key key{row->leaf, row->subleaf};
            auto entry = std::find_if(unknown.begin(), unknown.end(), [&](const auto &u) { return u.first == key; });
            if (entry == unknown.end()) entry = unknown.insert(unknown.end(), {key, {}});
            auto &flags = entry->second;
            const auto named = [&](const char *n) { return std::string_view(n) == row->name; };
            if (std::none_of(flags.begin(), flags.end(), named)) flags.push_back(row->name);
        }
        if (!announced(cpu, row->leaf, row->subleaf)) continue;
        const uint32_t value = pick(cpu.query(row->leaf, row->subleaf), row->reg);
        if (!bit(value, row->bit)) continue;
        if (row->unless >= 0 && bit(value, static_cast<unsigned>(row->unless))) continue;
        names.emplace_back(row->name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const auto &[key, flags] : unknown) warnings.push_back(unknown_flags(key.first, key.second, flags));
    return names;
}

}  // namespace cpuprobe::decode
