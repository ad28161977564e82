#include "cpu_decode.h"

#include "cpu_features.h"

namespace cpureport {
namespace {

constexpr uint32_t kHypervisorBit = 1u << 31;  // leaf 1 ECX
constexpr uint32_t kHyperThreadingBit = 1u << 28;  // leaf 1 EDX
constexpr uint32_t kInvariantTscBit = 1u << 8;  // leaf 0x80000007 EDX
constexpr uint32_t kTopologyExtensionsBit = 1u << 22;  // leaf 0x80000001 ECX
constexpr unsigned kMaxCaches = 16;

std::string trim(std::string text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string brand_string(const CpuidSource &cpu, uint32_t max_extended_leaf) {
    if (max_extended_leaf < 0x80000004u) return {};
    std::string brand;
    for (uint32_t leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf) {
        const Registers r = cpu.query(leaf, 0);
        for (uint32_t word : {r.eax, r.ebx, r.ecx, r.edx}) {
            for (int i = 0; i < 4; ++i) brand.push_back(static_cast<char>(word >> (8 * i)));
        }
    }
    brand.resize(brand.find('\0') == std::string::npos ? brand.size() : brand.find('\0'));
    return trim(brand);
}

// Intel describes its caches in leaf 4, AMD (with topology extensions) in
// 0x8000001D; both use the same layout.
std::vector<Cache> caches(const CpuidSource &cpu, const CpuInfo &info) {
    const bool amd_style = info.vendor == "AuthenticAMD" || info.vendor == "HygonGenuine";
    uint32_t leaf = 4;
    if (amd_style) {
        const bool topoext = info.max_extended_leaf >= 0x8000001Du &&
                             (cpu.query(0x80000001u, 0).ecx & kTopologyExtensionsBit);
        if (!topoext) return {};
        leaf = 0x8000001Du;
    } else if (info.max_leaf < 4) {
        return {};
    }
    static const char *const kTypes[] = {"", "data", "instruction", "unified"};
    std::vector<Cache> result;
    for (uint32_t sub = 0; sub < kMaxCaches; ++sub) {
        const Registers r = cpu.query(leaf, sub);
        const unsigned type = r.eax & 0x1F;
        if (type == 0) break;
        Cache c;
        c.level = (r.eax >> 5) & 7;
        c.type = type < 4 ? kTypes[type] : "unknown";
        const bool fully_associative = r.eax >> 9 & 1;
        const unsigned ways = ((r.ebx >> 22) & 0x3FF) + 1;
        const unsigned partitions = ((r.ebx >> 12) & 0x3FF) + 1;
        c.line_bytes = (r.ebx & 0xFFF) + 1;
        const uint64_t sets = uint64_t(r.ecx) + 1;
        c.size_bytes = uint64_t(ways) * partitions * c.line_bytes * sets;
        c.ways = fully_associative ? 0 : ways;
        c.shared_by = ((r.eax >> 14) & 0xFFF) + 1;
        result.push_back(c);
    }
    return result;
}

unsigned logical_processors(const CpuidSource &cpu, const CpuInfo &info) {
    // Leaf 0xB: the level of type 2 (core) counts the logical processors of a package.
    if (info.max_leaf >= 0xB && cpu.query(0xB, 0).ebx != 0) {
        for (uint32_t sub = 0; sub < 8; ++sub) {
            const Registers r = cpu.query(0xB, sub);
            const unsigned type = (r.ecx >> 8) & 0xFF;
            if (type == 0) break;
            if (type == 2) return r.ebx & 0xFFFF;
        }
    }
    if ((info.vendor == "AuthenticAMD" || info.vendor == "HygonGenuine") && info.max_extended_leaf >= 0x80000008u) {
        return (cpu.query(0x80000008u, 0).ecx & 0xFF) + 1;
    }
    const Registers leaf1 = cpu.query(1, 0);
    if (leaf1.edx & kHyperThreadingBit) return (leaf1.ebx >> 16) & 0xFF;
    return 1;
}

}  // namespace

std::string register_text(uint32_t first, uint32_t second, uint32_t third) {
    std::string text;
    for (uint32_t word : {first, second, third}) {
        for (int i = 0; i < 4; ++i) {
            const char c = static_cast<char>(word >> (8 * i));
            if (c != '\0') text.push_back(c);
        }
    }
    return text;
}

Signature decode_signature(uint32_t eax) {
    const unsigned base_family = (eax >> 8) & 0xF;
    const unsigned base_model = (eax >> 4) & 0xF;
    Signature s{};
    s.stepping = eax & 0xF;
    s.family = base_family == 0xF ? base_family + ((eax >> 20) & 0xFF) : base_family;
    s.model = base_family >= 0x6 ? base_model + (((eax >> 16) & 0xF) << 4) : base_model;
    return s;
}

bool has_hypervisor(const CpuidSource &cpu) {
    return cpu.query(0, 0).eax >= 1 && (cpu.query(1, 0).ecx & kHypervisorBit);
}

CpuInfo decode(const CpuidSource &cpu) {
    CpuInfo info;
    const Registers leaf0 = cpu.query(0, 0);
    info.max_leaf = leaf0.eax;
    info.vendor = register_text(leaf0.ebx, leaf0.edx, leaf0.ecx);
    const uint32_t extended = cpu.query(0x80000000u, 0).eax;
    info.max_extended_leaf = extended >= 0x80000000u ? extended : 0;

    if (info.max_leaf >= 1) {
        const Signature s = decode_signature(cpu.query(1, 0).eax);
        info.family = s.family;
        info.model = s.model;
        info.stepping = s.stepping;
    }
    if (has_hypervisor(cpu)) {
        const Registers hv = cpu.query(0x40000000u, 0);
        info.hypervisor = register_text(hv.ebx, hv.ecx, hv.edx);
    }
    info.brand = brand_string(cpu, info.max_extended_leaf);
    info.logical_processors = info.max_leaf >= 1 ? logical_processors(cpu, info) : 1;
    info.invariant_tsc = info.max_extended_leaf >= 0x80000007u && (cpu.query(0x80000007u, 0).edx & kInvariantTscBit);
    info.caches = caches(cpu, info);
    info.features = decode_features(cpu, info.max_leaf, info.max_extended_leaf);
    return info;
}

}  // namespace cpureport
