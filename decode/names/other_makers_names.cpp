// The smaller makers whose processors answer CPUID, one table each.
//
// Sources, cited per row by key:
//   [LNX]   Linux, arch/x86/kernel/cpu/: cyrix.c, umc.c, vortex.c, transmeta.c.
//   [DS]    the makers' data books: Cyrix 6x86, 6x86MX and MediaGX; NSC Geode
//           GX1 and GX2; Rise mP6; SiS 550 (a Rise mP6 core); Transmeta
//           Crusoe and Efficeon; DM&P Vortex86.
//   [CPUID] the cpuid tool's tables (Todd Allen), for what the data books
//           leave out: the Rise and RDC models.
#include "decode/names/name_table.h"
#include "decode/names/uarch_names.h"

namespace cpuprobe::decode::names {
namespace {

// clang-format off
// Each table's rows, left to right (name_table.h has the builders):
//   at(family, model)          family and model of leaf 1, in hex (Transmeta's
//   at(family, first, last)    family 0Fh is at(0xF, ...)); a range holds both ends
//   .is(uarch, codename)       uarch_names.h's uarch and the codename; nullptr: unknown
//   // [keys] note             its sources (above) and what the row is
constexpr NameRow kCyrix[] = {
    at(0x4, 0x9).is(kCyrix5x86, nullptr),                               // [DS] 5x86, CPUID when enabled
    at(0x5, 0x2, 0x3).is(kCyrix6x86, "M1"),                             // [DS, LNX] 6x86, 6x86L
    at(0x5, 0x4).is(kMediaGx, "GXm"),                                   // [DS] MediaGX with MMX
    at(0x6, 0x0).is(kCyrix6x86Mx, "M2"),                                // [DS] 6x86MX, MII
    at(0x6, 0x5).is(nullptr, "Joshua"),                                 // [DS] VIA Cyrix III on the Cayenne core
};
constexpr NameRow kNexGen[] = {
    at(0x5, 0x0).is(kNx586, "Nx586"),                                   // [DS]
};
constexpr NameRow kRise[] = {
    at(0x5, 0x0).is(kMp6, "Kirin"),                                     // [CPUID] mP6, 0.25 um
    at(0x5, 0x2).is(kMp6, "Lynx"),                                      // [CPUID] mP6, 0.18 um
    at(0x5, 0x8, 0x9).is(kMp6, nullptr),                                // [CPUID] mP6 II, with an L2
};
constexpr NameRow kSis[] = {
    at(0x5, 0x0).is(kMp6, "SiS 550"),                                   // [DS] the SoC's core is Rise's mP6
};
constexpr NameRow kTransmeta[] = {
    at(0x5, 0x4).is(kCrusoe, "Crusoe"),                                 // [DS, LNX] TM3200, TM5x00
    at(0xF, 0x2).is(kEfficeon, "Astro"),                                // [DS] TM8000
    at(0xF, 0x3).is(kEfficeon, nullptr),                                // [DS] TM8800, 90 nm
};
constexpr NameRow kNsc[] = {
    at(0x5, 0x4).is(kMediaGx, "Geode GX1"),                             // [DS] the MediaGX, made by NSC
    at(0x5, 0x5).is(kGeodeGx, "Geode GX2"),                             // [DS] Geode GX 533
};
constexpr NameRow kVortex[] = {
    at(0x5, 0x2).is(kVortex86, "Vortex86DX"),                           // [LNX]
    at(0x5, 0x8).is(kVortex86, "Vortex86MX"),                           // [LNX]
    at(0x6, 0x0).is(kVortex86, "Vortex86EX"),                           // [LNX] and the EX2
    at(0x6, 0x1).is(kVortex86, "Vortex86DX3"),                          // [CPUID] and its brand string
};
constexpr NameRow kRdc[] = {
    at(0x5, 0x8).is(nullptr, nullptr),                                  // [CPUID] RDC's SoCs: no core or die named
};
constexpr NameRow kUmc[] = {
    at(0x4, 0x1).is(kU5, "U5D"),                                        // [LNX]
    at(0x4, 0x2).is(kU5, "U5S"),                                        // [LNX]
};
// clang-format on

template <std::size_t N>
constexpr VendorTable table(const char *vendor, const char *id, const NameRow (&rows)[N], const char *id2 = nullptr) {
    return {vendor, {id, id2, nullptr}, rows, N};
}

}  // namespace

const VendorTable kCyrixNames = table("Cyrix", "CyrixInstead", kCyrix);
const VendorTable kNexGenNames = table("NexGen", "NexGenDriven", kNexGen);
const VendorTable kRiseNames = table("Rise", "RiseRiseRise", kRise);
const VendorTable kSisNames = table("SiS", "SiS SiS SiS ", kSis);
const VendorTable kTransmetaNames = table("Transmeta", "GenuineTMx86", kTransmeta, "TransmetaCPU");
const VendorTable kNscNames = table("NSC", "Geode by NSC", kNsc);
const VendorTable kVortexNames = table("DM&P", "Vortex86 SoC", kVortex);
const VendorTable kRdcNames = table("RDC", "Genuine  RDC", kRdc);
const VendorTable kUmcNames = table("UMC", "UMC UMC UMC ", kUmc);

}  // namespace cpuprobe::decode::names
