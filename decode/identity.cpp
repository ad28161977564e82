#include "identity.h"

namespace cpuprobe::decode {
namespace {

constexpr const char *kBlanks = " \t\r\n\v\f";

}  // namespace

std::string trim(const std::string &text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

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

Vendor vendor_of(const std::string &id) {
    if (id == "GenuineIntel") return Vendor::intel;
    if (id == "AuthenticAMD" || id == "AMDisbetter!") return Vendor::amd;
    if (id == "HygonGenuine") return Vendor::hygon;
    if (id == "CentaurHauls") return Vendor::centaur;
    if (id == "  Shanghai  ") return Vendor::zhaoxin;
    if (id == "VIA VIA VIA ") return Vendor::via;
    return Vendor::other;
}

std::string vendor_name(const std::string &id) {
    switch (vendor_of(id)) {
        case Vendor::intel: return "Intel";
        case Vendor::amd: return "AMD";
        case Vendor::hygon: return "Hygon";
        case Vendor::centaur: return "Centaur";
        case Vendor::zhaoxin: return "Zhaoxin";
        case Vendor::via: return "VIA";
        case Vendor::other: break;
    }
    return trim(id);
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

Identity identify(const CpuidView &cpu) {
    const Registers leaf0 = cpu.query(0, 0);
    Identity id;
    id.vendor = vendor_of(register_text(leaf0.ebx, leaf0.edx, leaf0.ecx));
    if (cpu.max_leaf() >= 1) id.signature = decode_signature(cpu.query(1, 0).eax);
    return id;
}

std::string brand_string(const CpuidView &cpu) {
    if (cpu.readable_max(LeafRange::extended) < 0x80000004u) return {};
    std::string brand;
    for (uint32_t leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf) {
        const Registers r = cpu.query(leaf, 0);
        for (uint32_t word : {r.eax, r.ebx, r.ecx, r.edx}) {
            for (int i = 0; i < 4; ++i) brand.push_back(static_cast<char>(word >> (8 * i)));
        }
    }
    const auto nul = brand.find('\0');
    if (nul != std::string::npos) brand.resize(nul);
    return trim(brand);
}

std::optional<std::string> hypervisor_name(const CpuidView &cpu) {
    if (!cpu.present(LeafRange::hypervisor)) return std::nullopt;
    const Registers hv = cpu.query(0x40000000u, 0);
    return trim(register_text(hv.ebx, hv.ecx, hv.edx));
}

}  // namespace cpuprobe::decode
