// The feature table: every CPUID bit whose flag Linux shows in
// /proc/cpuinfo, under Linux's name (arch/x86/include/asm/cpufeatures.h), with
// the vendors that define the bit. Data only; feature_flags.cpp reads it,
// docs/features.md lists what it covers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cpuprobe::decode {

enum class Reg : uint8_t { eax, ebx, ecx, edx };

// Who defines a bit. Elsewhere the bit is reserved, and some processors leave
// junk in reserved bits of the extended leaves.
enum Vendors : unsigned {
    kIntelDefined = 1,
    kAmdDefined = 2,        // AMD and Hygon
    kCentaurDefined = 4,    // Centaur (VIA's parts included) and Zhaoxin
    kTransmetaDefined = 8,  // Transmeta's 0x80860000 leaves
    kCyrixDefined = 16,     // Cyrix and National Semiconductor's Geode
    kOtherVendors = 32,     // any other vendor string
    kAnyVendor = 63,        // the basic leaves: every vendor follows Intel's layout there
};

struct FeatureBit {
    uint32_t leaf, subleaf;
    Reg reg;
    uint8_t bit;
    const char *name;  // as Linux spells it in /proc/cpuinfo
    unsigned vendors;
    // A bit of the same register that, when set, hides this flag, as Linux
    // hides virt_ssbd where AMD's own SSBD bit is set; -1 for none.
    int8_t unless = -1;
};

struct FeatureTable {
    const FeatureBit *rows;
    std::size_t count;
};

// Every row. One bit may give several names (0x80000007 EDX bit 8:
// constant_tsc and nonstop_tsc), and one name may come from several bits
// (ibpb: Intel's leaf 7 or AMD's 0x80000008).
FeatureTable feature_table();

}  // namespace cpuprobe::decode
