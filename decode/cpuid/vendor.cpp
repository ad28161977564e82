#include "cpuid/vendor.h"

#include "cpuid/bits.h"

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

std::string vendor_id(const Registers &leaf0) { return register_text(leaf0.ebx, leaf0.edx, leaf0.ecx); }

Vendor vendor_of(const std::string &id) {
    if (id == "GenuineIntel") return Vendor::intel;
    if (id == "AuthenticAMD" || id == "AMDisbetter!") return Vendor::amd;
    if (id == "HygonGenuine") return Vendor::hygon;
    if (id == "CentaurHauls") return Vendor::centaur;
    if (id == "  Shanghai  ") return Vendor::zhaoxin;
    if (id == "VIA VIA VIA ") return Vendor::via;
    return Vendor::other;
}

bool transmeta_vendor(const std::string &id) { return id == "GenuineTMx86" || id == "TransmetaCPU"; }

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

bool defines_leaf1_ecx(Vendor vendor, uint32_t leaf1_eax) {
    if (!centaur_or_via(vendor)) return true;
    const unsigned family = bits(leaf1_eax, 11, 8);
    const unsigned model = bits(leaf1_eax, 7, 4) | bits(leaf1_eax, 19, 16) << 4;
    return family > 6 || (family == 6 && model >= 0xA);
}

bool defines_hypervisor_bit(Vendor vendor, uint32_t leaf1_eax) {
    return vendor != Vendor::other && defines_leaf1_ecx(vendor, leaf1_eax);
}

}  // namespace cpuprobe::decode
