#include "decode/caches/extended_leaves.h"

#include "decode/topology/processor_topology.h"
#include "model/bits.h"

namespace cpuprobe::decode {
namespace {

constexpr unsigned kFullyAssociative = 0xFF;  // 0x80000005 associativity byte
constexpr unsigned kL3Unit = 512;             // 0x80000006 EDX[31:18] counts 512 KB units

// VIA C3 Samuel 2 and Ezra (family 6, models 7 and 8) describe their L2 in
// 0x80000006 ECX with 0x80000005's layout: size in bits 31:24 (Linux,
// centaur.c, shifts the size by 8 for these models).
bool l2_in_l1_layout(const Identity &id) {
    return centaur_or_via(id.vendor) && id.signature.family == 6 &&
           (id.signature.model == 7 || id.signature.model == 8);
}

// 0x80000005 ECX/EDX: size KB [31:24], ways [23:16], lines per tag [15:8], line [7:0].
std::optional<Cache> l1_layout(uint32_t r, unsigned level, CacheType type) {
    const unsigned size_kb = bits(r, 31, 24);
    const unsigned ways = bits(r, 23, 16);
    if (size_kb == 0) return std::nullopt;
    Cache c;
    c.level = level;
    c.type = type;
    c.size_bytes = uint64_t(size_kb) * 1024;
    if (ways == kFullyAssociative)
        c.ways = 0;
    else if (ways != 0)
        c.ways = ways;
    if (const unsigned line = bits(r, 7, 0)) c.line_bytes = line;
    return c;
}

// AMD erratum T13 (#21922): the Duron's first stepping (model 3, A0) and the
// Thunderbird's first two (model 4, A1 and A2) report a wrong L2 size in
// 0x80000006 ECX[31:16]; ways and line are right. The sizes are Linux's
// (amd.c, amd_size_cache), whatever the field says.
std::optional<unsigned> k7_l2_erratum_kb(const Identity &id) {
    if (id.vendor != Vendor::amd || id.signature.family != 6) return std::nullopt;
    const unsigned model = id.signature.model, stepping = id.signature.stepping;
    if (model == 3 && stepping == 0) return 64;
    if (model == 4 && stepping <= 1) return 256;
    return std::nullopt;
}

CacheReport report(const Cache &c, CacheSharing::Scope scope) {
    CacheReport r;
    r.cache = c;
    r.sharing.scope = scope;
    return r;
}

}  // namespace

std::optional<unsigned> ways_from_code(unsigned code) {
    switch (code) {
        case 0x1: return 1;
        case 0x2: return 2;
        case 0x3: return 3;
        case 0x4: return 4;
        case 0x5: return 6;
        case 0x6: return 8;
        case 0x8: return 16;
        case 0xA: return 32;
        case 0xB: return 48;
        case 0xC: return 64;
        case 0xD: return 96;
        case 0xE: return 128;
        case 0xF: return 0;
        default: return std::nullopt;  // 0h disabled, 7h reserved, 9h see 0x8000001D
    }
}

std::vector<CacheReport> extended_leaf_caches(const CpuidView &cpu, const Identity &id) {
    using Scope = CacheSharing::Scope;
    std::vector<CacheReport> caches;
    const uint32_t max = cpu.max_extended_leaf();
    const unsigned family = id.signature.family;
    const bool amd = amd_like(id.vendor);
    // Bulldozer (family 15h) shares the L1 instruction cache and the L2
    // between the two cores of a compute unit; Jaguar (16h) shares its L2
    // among all cores of the node.
    const Scope l1i_scope = amd && family == 0x15 ? Scope::compute_unit : Scope::core;
    // Intel's L2 field (the only one it defines here) may describe an L2
    // shared by cores; Centaur's family 6 (C3, C7, Nano) has one per core.
    const bool centaur_family6 = centaur_or_via(id.vendor) && family == 6;
    const Scope l2_scope = !amd             ? (centaur_family6 ? Scope::core : Scope::unknown)
                           : family == 0x15 ? Scope::compute_unit
                           : family == 0x16 ? Scope::node
                                            : Scope::core;

    // 0x80000005 is AMD's, which Centaur's parts and Zhaoxin follow; reserved
    // on Intel, and unknown elsewhere.
    const bool l1_leaf = amd || centaur_designed(id.vendor);
    if (max >= 0x80000005u && l1_leaf) {
        const Registers l1 = cpu.query(0x80000005u, 0);
        if (auto c = l1_layout(l1.ecx, 1, CacheType::data)) caches.push_back(report(*c, Scope::core));
        if (auto c = l1_layout(l1.edx, 1, CacheType::instruction)) caches.push_back(report(*c, l1i_scope));
    }
    if (max < 0x80000006u) return caches;
    const Registers l23 = cpu.query(0x80000006u, 0);

    if (l2_in_l1_layout(id)) {
        if (auto c = l1_layout(l23.ecx, 2, CacheType::unified)) caches.push_back(report(*c, Scope::core));
    } else {
        unsigned size_kb = bits(l23.ecx, 31, 16);
        const unsigned code = bits(l23.ecx, 15, 12);
        // Nehemiah stepping 1 says 65 KB for its 64 KB L2 (Linux, centaur.c).
        if (centaur_or_via(id.vendor) && family == 6 && id.signature.model == 9 && id.signature.stepping == 1 &&
            size_kb == 65)
            size_kb = 64;
        if (const auto erratum = k7_l2_erratum_kb(id)) size_kb = *erratum;
        if (size_kb != 0 && code != 0) {
            Cache c;
            c.level = 2;
            c.size_bytes = uint64_t(size_kb) * 1024;
            // Codes 3h and 5h (3 and 6 ways) are AMD's alone: reserved in
            // Intel's table, which other vendors' fields follow.
            const bool amd_code = code == 0x3 || code == 0x5;
            c.ways = amd_code && !l1_leaf ? std::nullopt : ways_from_code(code);
            if (const unsigned line = bits(l23.ecx, 7, 0)) c.line_bytes = line;
            caches.push_back(report(c, l2_scope));
        }
    }

    // The L3 field is AMD's alone; from family 17h on it totals the package's
    // L3 copies, one per core complex, whose number this leaf does not give.
    // Before, each node (die) has its own L3 and a package of several
    // (Magny-Cours, the Opteron 6200/6300) gives their total, size and ways:
    // one node's is the share of each (Linux, cacheinfo.c amd_cpuid4, halves
    // both on these "DCM" parts).
    const unsigned l3_units = bits(l23.edx, 31, 18);
    const unsigned l3_code = bits(l23.edx, 15, 12);
    if (amd && l3_units != 0 && l3_code != 0) {
        const bool zen = family >= 0x17 || id.vendor == Vendor::hygon;
        const unsigned nodes = zen ? 1 : amd_nodes_per_package(cpu, id).value_or(1);
        Cache c;
        c.level = 3;
        c.size_bytes = uint64_t(l3_units) * kL3Unit * 1024 / nodes;
        c.ways = ways_from_code(l3_code);
        if (c.ways && *c.ways % nodes == 0) *c.ways /= nodes;
        if (const unsigned line = bits(l23.edx, 7, 0)) c.line_bytes = line;
        CacheReport r = report(c, zen ? Scope::unknown : Scope::node);
        r.total_of_package = zen;
        caches.push_back(r);
    }
    return caches;
}

}  // namespace cpuprobe::decode
