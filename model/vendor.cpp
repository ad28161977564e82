/*
 * Turns CPUID register words into text and classifies the vendor string that leaf 0 returns.
 * vendor_id assembles that string, vendor_of matches it exactly against known strings, and
 * vendor_name either names the matched vendor or falls back to a tidied copy of the string. The
 * last two predicates combine the vendor with leaf 1 EAX to decide whether leaf 1 ECX, and its
 * hypervisor bit, carry meaning.
 */
#include "model/vendor.h"

#include <algorithm>

#include "model/ascii.h"
#include "model/signature.h"

namespace cpuprobe {

std::string register_bytes(std::initializer_list<uint32_t> words) {
    std::string bytes;
    for (uint32_t word : words) {
        // Shifts by 0, 8, 16 and 24, so each word's lowest byte comes first: 0x44332211 yields the
        // bytes 0x11, 0x22, 0x33, 0x44.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(word >> (8 * i)));
    }
    return bytes;
}

std::string register_text(uint32_t first, uint32_t second, uint32_t third) {
    std::string text = register_bytes({first, second, third});
    // Drops NULs wherever they sit, not only at the end, so padded registers give a string shorter
    // than twelve characters.
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    return text;
}

std::string vendor_id(const Registers &leaf0) { return register_text(leaf0.ebx, leaf0.edx, leaf0.ecx); }

// Matching is exact and case-sensitive, blanks included; any other string, the empty one too,
// gives Vendor::other.
Vendor vendor_of(const std::string &vendor_id) {
    if (vendor_id == "GenuineIntel") return Vendor::intel;
    if (vendor_id == "AuthenticAMD" || vendor_id == "AMDisbetter!") return Vendor::amd;
    if (vendor_id == "HygonGenuine") return Vendor::hygon;
    if (vendor_id == "CentaurHauls") return Vendor::centaur;
    if (vendor_id == "  Shanghai  ") return Vendor::zhaoxin;
    if (vendor_id == "VIA VIA VIA ") return Vendor::via;
    return Vendor::other;
}

bool transmeta_vendor(const std::string &vendor_id) {
    return vendor_id == "GenuineTMx86" || vendor_id == "TransmetaCPU";
}

bool cyrix_vendor(const std::string &vendor_id) { return vendor_id == "CyrixInstead" || vendor_id == "Geode by NSC"; }

std::string vendor_name(const std::string &vendor_id) {
    switch (vendor_of(vendor_id)) {
        case Vendor::intel: return "Intel";
        case Vendor::amd: return "AMD";
        case Vendor::hygon: return "Hygon";
        case Vendor::centaur: return "Centaur";
        case Vendor::zhaoxin: return "Zhaoxin";
        case Vendor::via: return "VIA";
        case Vendor::other: break;
    }
    // Only strings that vendor_of did not recognise reach this point.
    return tidy_blanks(vendor_id);
}

bool defines_leaf1_ecx(Vendor vendor, uint32_t leaf1_eax) {
    if (!centaur_or_via(vendor)) return true;
    const Signature s = decode_signature(leaf1_eax);
    // Only vendors passing centaur_or_via are limited. Family 6 needs model 0xA or higher, so
    // family 6 model 9 gives false; family 5 gives false and family 7 gives true.
    return s.family > 6 || (s.family == 6 && s.model >= 0xA);
}

bool defines_hypervisor_bit(Vendor vendor, uint32_t leaf1_eax) {
    // An unrecognised vendor never defines the bit, whatever leaf 1 says.
    return vendor != Vendor::other && defines_leaf1_ecx(vendor, leaf1_eax);
}

}  // namespace cpuprobe
