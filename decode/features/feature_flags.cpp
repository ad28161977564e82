#include "decode/features/feature_flags.h"

#include <algorithm>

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

std::vector<std::string> decode_features(const CpuidView &cpu, const Identity &id) {
    std::vector<std::string> names;
    const unsigned vendor = vendor_set(id);
    const bool skip_ecx = !defines_leaf1_ecx(id.vendor, cpu.query(1, 0).eax);
    const FeatureTable table = feature_table();
    for (const FeatureBit *row = table.rows; row != table.rows + table.count; ++row) {
        if (!(row->vendors & vendor)) continue;
        if (skip_ecx && row->reg == Reg::ecx && (row->leaf == 1 || row->leaf == 0x80000001u)) continue;
        if (!announced(cpu, row->leaf, row->subleaf)) continue;
        const uint32_t value = pick(cpu.query(row->leaf, row->subleaf), row->reg);
        if (!bit(value, row->bit)) continue;
        if (row->unless >= 0 && bit(value, static_cast<unsigned>(row->unless))) continue;
        names.emplace_back(row->name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace cpuprobe::decode
