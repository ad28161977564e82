#include "decode/topology/processor_topology.h"

#include <cstdio>

#include "model/bits.h"

namespace cpuprobe::decode {
namespace {

constexpr unsigned kHyperThreadingBit = 28;  // leaf 1 EDX: EBX[23:16] is valid
constexpr unsigned kNodeIdMsrBit = 19;       // leaf 0x80000001 ECX: the node count is in an MSR
constexpr unsigned kPackageG34 = 3;          // leaf 0x80000001 EBX[31:28] on family 10h: socket G34
constexpr uint32_t kMaxLevels = 8;           // 0x1F defines at most six level types
constexpr unsigned kSaturatedIds = 255;      // leaf 1 EBX[23:16] at its limit: more IDs than the field holds

enum : unsigned { kLevelInvalid = 0, kLevelSmt = 1 };  // level_type_field()

// What leaves 0x1F/0xB told: nothing, every level, or the levels of a list
// the dump cut short, with where it stops.
struct Extended {
    enum Kind { none, whole, cut } kind = none;
    std::string stop;  // cut: where the list ends (stop_text)
};

bool zen_or_later(const Identity &id) { return id.vendor == Vendor::hygon || id.signature.family >= 0x17; }

// One leaf's list of levels (0x1F or 0xB), as far as the source holds it.
struct Levels {
    unsigned count = 0;  // levels read
    unsigned last_type = 0, last_shift = 0, last_count = 0;
    std::optional<unsigned> smt_shift, threads_per_core;
    bool possible = true;   // false: counts no processor can have
    bool ends_held = true;  // false: the source lacks the subleaf after the last level
};

Levels read_levels(const CpuidView &cpu, uint32_t leaf) {
    Levels l;
    for (uint32_t sub = 0; sub < kMaxLevels; ++sub) {
        const Registers r = cpu.query(leaf, sub);
        const unsigned type = level_type_field(r.ecx);
        if (type == kLevelInvalid) {
            l.ends_held = cpu.holds(leaf, sub);
            break;
        }
        const unsigned shift = bits(r.eax, 4, 0);
        const unsigned count = bits(r.ebx, 15, 0);
        if (count == 0 || shift < l.last_shift) {  // not a topology a processor can have
            l.possible = false;
            return l;
        }
        if (type == kLevelSmt) {
            l.smt_shift = shift;
            l.threads_per_core = count;
        }
        l.last_type = type;
        l.last_shift = shift;
        l.last_count = count;
        ++l.count;
    }
    return l;
}

// A list a dump cut short: tools never write the closing subleaf of type 0,
// so a list that stops where the dump does is whole when its last level
// can end one. The SMT level never can (every processor gives the core
// level above it, Intel's and AMD's alike), and 0x1F, which adds levels above
// 0xB's, never ends below 0xB's package.
bool cut_short(const Levels &l, const Levels *leaf_b) {
    if (l.ends_held) return false;
    return l.last_type == kLevelSmt || (leaf_b && leaf_b->count != 0 && l.last_shift < leaf_b->last_shift);
}

// "leaf 0xb ends at its SMT level (subleaf 1 is not in the dump)". Level
// types: SDM vol. 2A, leaf 1Fh ECX[15:8].
std::string stop_text(uint32_t leaf, const Levels &l) {
    static const char *const kTypes[] = {"", "SMT", "core", "module", "tile", "die", "die group"};
    char text[96];
    std::snprintf(text, sizeof(text), "leaf 0x%x ends at its %s level (subleaf %u is not in the dump)", leaf,
                  l.last_type < 7 ? kTypes[l.last_type] : "last", l.count);
    return text;
}

// Leaves 0x1F and 0xB: one subleaf per level, from the thread up. Each
// level's count is the logical processors of the next level up, so the last
// level's shift and count cover the package (SDM vol. 2A, leaves 0Bh/1Fh;
// AMD's PPRs document leaf 0xB the same way from family 17h). Leaf 1
// EBX[23:16] bounds the package's logical processor IDs: a last level that
// counts more is not the package (Zhaoxin's KX-7000 declares 96 on a die
// level whose package holds 8, beside 64 in leaf 1), and then no package
// count is declared. A list the dump cut short gives the x2APIC ID and the
// SMT level only; the package is then the older leaves' to tell.
Extended extended_topology(const CpuidView &cpu, ProcessorTopology &t, bool hybrid, std::optional<unsigned> max_ids,
                           std::vector<std::string> &warnings) {
    const bool has_1f = cpu.max_leaf() >= 0x1F && cpu.query(0x1F, 0).ebx != 0;
    const bool has_b = cpu.max_leaf() >= 0xB && cpu.query(0xB, 0).ebx != 0;
    if (!has_1f && !has_b) return {};
    const Levels leaf_b = has_b ? read_levels(cpu, 0xB) : Levels{};
    // Leaf 0xB's list where it is whole: what a cut 0x1F list falls back to.
    const Levels *whole_b = leaf_b.possible && leaf_b.count != 0 && !cut_short(leaf_b, nullptr) ? &leaf_b : nullptr;
    uint32_t leaf = has_1f ? 0x1F : 0xB;
    Levels l = has_1f ? read_levels(cpu, 0x1F) : leaf_b;
    if (leaf == 0x1F && l.possible && whole_b && cut_short(l, whole_b)) {
        warnings.push_back(stop_text(0x1F, l) + ", below leaf 0xb's package: the levels are leaf 0xb's");
        leaf = 0xB;
        l = leaf_b;
    }
    if (!l.possible || l.count == 0) return {};

    ProcessorTopology found;
    found.apic_id = cpu.query(leaf, 0).edx;  // the full x2APIC ID
    found.smt_shift = l.smt_shift;
    found.threads_per_core = l.threads_per_core;
    if (cut_short(l, leaf == 0x1F ? whole_b : nullptr)) {
        t = found;
        return {Extended::cut, stop_text(leaf, l)};
    }
    found.package_shift = l.last_shift;
    const bool beyond_leaf1 = max_ids && *max_ids < kSaturatedIds && l.last_count > *max_ids;
    if (!beyond_leaf1) {
        found.logical_per_package = l.last_count;
        if (!hybrid) found.cores_per_package = divide(found.logical_per_package, found.threads_per_core);
    }
    t = found;
    return {Extended::whole, {}};
}

// AMD before leaf 0xB: 0x80000008 ECX gives NC, the package's logical
// processors (cores before family 17h) less one, and the width of their APIC
// ID field; leaf 1 EBX[23:16] must agree with it (AMD documents both as
// counts), or the leaves are not to be trusted.
void amd_topology(const CpuidView &cpu, const Identity &id, ProcessorTopology &t, bool htt, unsigned max_ids) {
    if (cpu.max_extended_leaf() >= 0x80000008u) {
        const uint32_t ecx = cpu.query(0x80000008u, 0).ecx;
        const unsigned count = bits(ecx, 7, 0) + 1;
        const unsigned id_bits = bits(ecx, 15, 12);
        if (htt ? max_ids == count : count == 1) {
            t.logical_per_package = count;
            t.package_shift = id_bits != 0 ? id_bits : ceil_log2(count);
        }
    } else {
        t.logical_per_package = htt ? max_ids : 1;
        t.package_shift = ceil_log2(*t.logical_per_package);
    }
    if (!zen_or_later(id)) t.threads_per_core = 1;  // no SMT before Zen
}

// Intel and others before leaf 0xB (SDM vol. 3A, legacy topology
// enumeration): leaf 1 EBX[23:16] and leaf 4 EAX[31:26] give the maximum
// numbers of logical processor and core IDs in the package. They size the
// APIC ID fields and are reported as maximums; they count only where the
// package says it holds one logical processor (no HTT). How the IDs split
// between cores and threads is Intel's rule, which Centaur and Zhaoxin
// follow; for an unknown vendor nothing beyond the package's ID field is
// taken, and without HTT not even that.
void legacy_topology(const CpuidView &cpu, const Identity &id, ProcessorTopology &t, bool htt, unsigned max_ids) {
    const bool intel_rule = id.vendor != Vendor::other;
    if (!htt || max_ids <= 1) {
        if (!intel_rule) return;
        t.logical_per_package = t.cores_per_package = t.threads_per_core = 1;
        t.declared_as_enabled = true;
        t.package_shift = t.smt_shift = 0;
        return;
    }
    t.max_logical_ids = max_ids;
    t.package_shift = ceil_log2(max_ids);
    if (!intel_rule) return;
    // Processors without leaf 4 (or with it empty) predate multi-core parts
    // and had at most two threads; more IDs than that means leaf 4 is hidden
    // (a firmware's limit on the highest leaf), and the split is unknown.
    std::optional<unsigned> max_cores;
    const Registers leaf4 = cpu.max_leaf() >= 4 ? cpu.query(4, 0) : Registers{};
    if (cache_type_field(leaf4.eax) != 0) {
        max_cores = bits(leaf4.eax, 31, 26) + 1;
    } else if (max_ids <= 2) {
        max_cores = 1;
    }
    if (!max_cores) return;
    t.max_core_ids = *max_cores;
    const unsigned core_bits = ceil_log2(*max_cores);
    t.smt_shift = *t.package_shift > core_bits ? *t.package_shift - core_bits : 0;
    if (*t.smt_shift == 0) t.threads_per_core = 1;
}

}  // namespace

std::optional<unsigned> amd_nodes_per_package(const CpuidView &cpu, const Identity &id) {
    if (!amd_like(id.vendor)) return std::nullopt;
    const Registers ext1 = cpu.query(0x80000001u, 0);
    if (bit(ext1.ecx, kTopologyExtensionsBit) && cpu.max_extended_leaf() >= 0x8000001Eu) {
        return bits(cpu.query(0x8000001Eu, 0).ecx, 10, 8) + 1;  // NodesPerProcessor, less one
    }
    if (id.vendor == Vendor::amd && id.signature.family == 0x10) {
        // Magny-Cours (model 9, revision HY-D1; AMD #41322) is the one
        // family 10h part of two dies: every socket G34 part (BKDG #31116,
        // Fn8000_0001_EBX PkgType) is an Opteron 6100 of 8 or 12 cores. The
        // NodeId bit says only that MSR C001_100C exists, which single-die
        // parts (Callisto, Lisbon) have too.
        return id.signature.model == 9 || bits(ext1.ebx, 31, 28) == kPackageG34 ? 2u : 1u;
    }
    if (!zen_or_later(id) && !bit(ext1.ecx, kNodeIdMsrBit)) return 1;  // one die: no node MSR
    return std::nullopt;
}

ProcessorTopology processor_topology(const CpuidView &cpu, const Identity &id, std::vector<std::string> &warnings) {
    const bool hybrid = id.hybrid;
    ProcessorTopology t;
    if (!has_leaf1(cpu)) return t;
    const Registers leaf1 = cpu.query(1, 0);
    const bool htt = bit(leaf1.edx, kHyperThreadingBit);
    const unsigned max_ids = bits(leaf1.ebx, 23, 16);

    const Extended ext =
        extended_topology(cpu, t, hybrid, htt ? std::optional<unsigned>(max_ids) : std::nullopt, warnings);
    const bool extended = ext.kind != Extended::none;
    if (ext.kind != Extended::whole) {
        ProcessorTopology older;
        older.apic_id = bits(leaf1.ebx, 31, 24);
        const bool amd = amd_like(id.vendor);
        if (amd)
            amd_topology(cpu, id, older, htt, max_ids);
        else
            legacy_topology(cpu, id, older, htt, max_ids);
        if (ext.kind == Extended::none) {
            t = older;
        } else {
            // The cut list's x2APIC ID and SMT level, the older leaves' package.
            t.package_shift = older.package_shift;
            t.logical_per_package = older.logical_per_package;
            t.max_logical_ids = older.max_logical_ids;
            t.max_core_ids = older.max_core_ids;
            t.declared_as_enabled = older.declared_as_enabled;
            if (!hybrid && !amd) t.cores_per_package = divide(t.logical_per_package, t.threads_per_core);
            const char *package = !t.package_shift ? "the package is unknown"
                                  : amd && cpu.max_extended_leaf() >= 0x80000008u
                                      ? "the package is counted from leaf 0x80000008"
                                  : t.logical_per_package ? "the package is counted from leaf 1"
                                  : t.max_core_ids        ? "the package is bounded by leaves 1 and 4"
                                                          : "the package is bounded by leaf 1";
            warnings.push_back(ext.stop + ": " + package);
        }
    }

    if (amd_like(id.vendor)) {
        t.declared_as_enabled = true;  // AMD documents every count here as the processors present
        const uint32_t ext1_ecx = cpu.query(0x80000001u, 0).ecx;
        if (bit(ext1_ecx, kTopologyExtensionsBit) && cpu.max_extended_leaf() >= 0x8000001Eu) {
            const Registers e = cpu.query(0x8000001Eu, 0);
            const unsigned per_unit = bits(e.ebx, 15, 8) + 1;
            if (!extended) t.apic_id = e.eax;  // the extended APIC ID, wider than leaf 1's
            if (zen_or_later(id)) {
                if (!t.threads_per_core) t.threads_per_core = per_unit;  // EBX[15:8]: threads per core, less one
            } else {
                t.cores_per_compute_unit = per_unit;  // family 15h/16h: cores per compute unit, less one
                t.threads_per_core = 1;
            }
            t.nodes_per_package = bits(e.ecx, 10, 8) + 1;
            if (!zen_or_later(id)) t.node_id = bits(e.ecx, 7, 0);  // ECX[7:0]: NodeId
        } else {
            t.nodes_per_package = amd_nodes_per_package(cpu, id);
            if (t.nodes_per_package.value_or(1) > 1 && t.package_shift && t.apic_id && !hybrid) {
                // Family 10h: each node's cores take the package's IDs in a
                // run, node 0 first (Linux's amd_fixup_dcm: a core below
                // cores_per_node is node 0's; hwloc's Magny-Cours quirk).
                const auto per_node = divide(t.logical_per_package, t.nodes_per_package);
                if (per_node && *t.package_shift < 32) {
                    t.node_id = (*t.apic_id & ((1u << *t.package_shift) - 1)) / *per_node;
                }
            }
        }
        if (!t.smt_shift && t.threads_per_core) t.smt_shift = ceil_log2(*t.threads_per_core);
        if (!t.cores_per_package && !hybrid) t.cores_per_package = divide(t.logical_per_package, t.threads_per_core);
    }
    return t;
}

}  // namespace cpuprobe::decode
