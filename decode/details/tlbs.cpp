#include "decode/details/tlbs.h"

#include "decode/caches/extended_leaves.h"
#include "decode/details/leaf_access.h"
#include "decode/details/tlb_descriptors.h"
#include "model/bits.h"
#include "model/leaf_walk.h"

namespace cpuprobe::decode {
namespace {

constexpr uint32_t kRegisterInvalid = 1u << 31;  // leaf 2: a register whose bit 31 is set holds no descriptors
constexpr unsigned kFullyAssociative = 0xFF;     // 0x80000005's associativity byte

std::vector<std::string> page_names(unsigned pages) {
    std::vector<std::string> names;
    if (pages & k4K) names.emplace_back("4K");
    if (pages & k2M) names.emplace_back("2M");
    if (pages & k4M) names.emplace_back("4M");
    if (pages & k1G) names.emplace_back("1G");
    return names;
}

// Every descriptor byte of leaf 2 (AL, the iteration count, left out).
template <typename Visit>
void each_descriptor(const Registers &r, Visit visit) {
    int index = 0;
    for (uint32_t reg : {r.eax, r.ebx, r.ecx, r.edx}) {
        const bool first = index++ == 0;
        if (reg & kRegisterInvalid) continue;
        for (unsigned byte = first ? 1 : 0; byte < 4; ++byte) visit(static_cast<uint8_t>(reg >> (8 * byte)));
    }
}

bool names_leaf18(const CpuidView &cpu) {
    bool found = false;
    if (answers(cpu, 2)) each_descriptor(cpu.query(2, 0), [&](uint8_t v) { found = found || v == kSeeLeaf18; });
    return found;
}

// 0x80000005: an 8-bit count and an 8-bit associativity (FFh fully).
void add_l1(std::vector<Tlb> &out, uint32_t entries_ways, const char *type, unsigned pages, const char *source) {
    const unsigned entries = bits(entries_ways, 7, 0);
    const unsigned ways = bits(entries_ways, 15, 8);
    // Associativity 0 is reserved: a count beside it describes no TLB (the
    // WinChip and the C3 answer EAX with 5 there, and define EBX alone).
    if (entries == 0 || ways == 0) return;
    Tlb t;
    t.level = 1;
    t.type = type;
    t.page_sizes = page_names(pages);
    t.entries = entries;
    t.ways = ways == kFullyAssociative ? 0 : ways;
    t.source = source;
    out.push_back(t);
}

// 0x80000006 and 0x80000019: a 12-bit count and a 4-bit associativity code.
void add_coded(std::vector<Tlb> &out, uint32_t half, unsigned level, const char *type, unsigned pages,
               const char *source) {
    const unsigned entries = bits(half, 11, 0);
    if (entries == 0) return;
    Tlb t;
    t.level = level;
    t.type = type;
    t.page_sizes = page_names(pages);
    t.entries = entries;
    t.ways = ways_from_code(bits(half, 15, 12));
    t.source = source;
    out.push_back(t);
}

}  // namespace

std::vector<Tlb> descriptor_tlbs(const CpuidView &cpu) {
    std::vector<Tlb> tlbs;
    if (!answers(cpu, 2)) return tlbs;
    each_descriptor(cpu.query(2, 0), [&](uint8_t value) {
        const TlbDescriptorRows rows = find_tlb_descriptor(value);
        for (unsigned i = 0; i < rows.count; ++i) {
            const TlbDescriptor &d = rows.first[i];
            Tlb t;
            t.level = d.level;
            t.type = d.type;
            t.page_sizes = page_names(d.pages);
            t.entries = d.entries;
            if (d.ways != kWaysNotGiven) t.ways = d.ways;
            t.source = "cpuid 2";
            tlbs.push_back(t);
        }
    });
    return tlbs;
}

std::vector<Tlb> deterministic_tlbs(const CpuidView &cpu) {
    std::vector<Tlb> tlbs;
    if (!answers(cpu, 0x18)) return tlbs;
    const uint32_t last = cpu.query(0x18, 0).eax;
    for (uint32_t sub = 0; sub <= last && sub < kMaxSubleaves; ++sub) {
        const Registers r = cpu.query(0x18, sub);
        // EDX[4:0]: 0 null (this subleaf describes nothing), 1 data, 2
        // instruction, 3 unified, 4 load only, 5 store only.
        static const char *const kTypes[] = {nullptr, "data", "instruction", "unified", "load", "store"};
        const unsigned type = bits(r.edx, 4, 0);
        if (type == 0 || type >= sizeof kTypes / sizeof *kTypes) continue;
        Tlb t;
        t.level = bits(r.edx, 7, 5);
        t.type = kTypes[type];
        t.page_sizes = page_names(bits(r.ebx, 3, 0));  // EBX bits 0-3: 4K, 2M, 4M, 1G
        const unsigned ways = bits(r.ebx, 31, 16);
        t.entries = ways * r.ecx;  // ECX: sets
        t.ways = bit(r.edx, 8) ? 0 : ways;
        t.shared_by = bits(r.edx, 25, 14) + 1;
        t.source = "cpuid 18h";
        tlbs.push_back(t);
    }
    return tlbs;
}

std::vector<Tlb> amd_tlbs(const CpuidView &cpu, const Identity &id) {
    std::vector<Tlb> tlbs;
    if (answers(cpu, 0x80000005u)) {
        const Registers l1 = cpu.query(0x80000005u, 0);
        // EBX: 4 KiB pages, EAX: 2 and 4 MiB pages (the count is of 2 MiB
        // entries; a 4 MiB page takes two). Each: data [31:16], instruction [15:0].
        add_l1(tlbs, l1.ebx >> 16, "data", k4K, "cpuid 80000005h");
        add_l1(tlbs, l1.ebx, "instruction", k4K, "cpuid 80000005h");
        // Transmeta defines EBX alone (the large-page TLB is AMD's and Centaur's).
        if (!transmeta_vendor(id.vendor_id)) {
            add_l1(tlbs, l1.eax >> 16, "data", k2M | k4M, "cpuid 80000005h");
            add_l1(tlbs, l1.eax, "instruction", k2M | k4M, "cpuid 80000005h");
        }
    }
    // 0x80000006's TLB fields and 0x80000019 are AMD's alone.
    if (!amd_like(id.vendor)) return tlbs;
    if (answers(cpu, 0x80000006u)) {
        const Registers l2 = cpu.query(0x80000006u, 0);
        add_coded(tlbs, l2.ebx >> 16, 2, "data", k4K, "cpuid 80000006h");
        add_coded(tlbs, l2.ebx, 2, "instruction", k4K, "cpuid 80000006h");
        add_coded(tlbs, l2.eax >> 16, 2, "data", k2M | k4M, "cpuid 80000006h");
        add_coded(tlbs, l2.eax, 2, "instruction", k2M | k4M, "cpuid 80000006h");
    }
    if (answers(cpu, 0x80000019u)) {
        const Registers g = cpu.query(0x80000019u, 0);
        add_coded(tlbs, g.eax >> 16, 1, "data", k1G, "cpuid 80000019h");
        add_coded(tlbs, g.eax, 1, "instruction", k1G, "cpuid 80000019h");
        add_coded(tlbs, g.ebx >> 16, 2, "data", k1G, "cpuid 80000019h");
        add_coded(tlbs, g.ebx, 2, "instruction", k1G, "cpuid 80000019h");
    }
    return tlbs;
}

std::vector<Tlb> decode_tlbs(const CpuidView &cpu, const Identity &id) {
    if (amd_like(id.vendor)) return amd_tlbs(cpu, id);
    if (cyrix_vendor(id.vendor_id)) return {};
    // Transmeta's Crusoe and Efficeon describe their TLBs in 0x80000005 EBX,
    // in AMD's layout (the x86-cpuid-db; Linux's transmeta.c reads the leaf's caches alike).
    if (transmeta_vendor(id.vendor_id)) return amd_tlbs(cpu, id);
    if (intel_basic_leaves(id.vendor)) {
        // Leaf 0x18 where the processor has it and it describes a TLB (leaf
        // 2's FEh says to look there); else the descriptors.
        if (id.vendor == Vendor::intel || names_leaf18(cpu)) {
            std::vector<Tlb> tlbs = deterministic_tlbs(cpu);
            if (!tlbs.empty()) return tlbs;
        }
        std::vector<Tlb> tlbs = descriptor_tlbs(cpu);
        if (!tlbs.empty() || !centaur_designed(id.vendor)) return tlbs;
        return amd_tlbs(cpu, id);
    }
    return {};
}

}  // namespace cpuprobe::decode
