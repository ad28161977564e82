// Intel's processors, from the first 486 that answers CPUID to today's.
//
// Sources, cited per row by key:
//   [AP485]  Intel, "Processor Identification and the CPUID Instruction",
//            application note 485: families 4-6 and 0Fh, models and the
//            cache sizes that tell Celeron, Pentium and Xeon apart.
//   [IFH]    Linux, arch/x86/include/asm/intel-family.h: family 6, 0Fh, 12h
//            and 13h models, with their core (Sky Lake, Golden Cove, ...).
//            Its IFM() writes the family in decimal: IFM(18, 0x01) is
//            family 12h here, at(0x12, 0x01).
//   [SU]     Intel's stepping and errata update of each processor: the
//            CPUID signature of each stepping of each product.
//   [ARK]    Intel's product database: the code name of each product,
//            by the model number the brand string carries.
//   [1AH]    Intel SDM vol. 2A, CPUID leaf 1AH: core type and native model
//            ID of each core of a hybrid part (Linux names ID 2 Crestmont
//            and 3 Skymont in intel-family.h).
//   [SDM4]   Intel SDM vol. 4, table 2-1: the microarchitecture of each
//            DisplayFamily_DisplayModel, with models Linux leaves out.
//   [KNC]    Intel Xeon Phi coprocessor developer's guide: family 0Bh.
//
// Codenames follow Intel's: the platform code name of the product (ARK),
// with the die's segment letter where Linux and Intel split one code name
// over several CPUID models (Alder Lake-S 97h, Alder Lake-P 9Ah). Where a
// signature serves products of several code names, the brand decides; a
// brand the rows do not know leaves the codename empty.
#include "decode/names/name_table.h"
#include "decode/names/uarch_names.h"

namespace cpuprobe::decode::names {
namespace {

constexpr CoreKind P = CoreKind::intel_core, E = CoreKind::intel_atom;

// clang-format off
// A row's columns, left to right (name_table.h has the builders):
//   at(family, model)          DisplayFamily and DisplayModel of leaf 1, in hex
//   at(family, first, last)    as the SDM writes them: family 0Fh is at(0xF, ...);
//                              a range of models holds both ends
//   .steppings(first, last)    only these steppings; every one unless given
// then what else decides, anything unless given:
//   .l2(lo, hi), .l3(lo, hi)   KiB of one L2 or of the L3 (0: none, kMore: no end)
//   .core_count(lo, hi)        cores in the package
//   .on(P), .on(E)             the core's leaf 1AH type: P Core (40h), E Atom (20h)
//   .native(id)                the core's leaf 1AH native model ID
//   .named("...")              a brand pattern (brand_pattern.h); the row refines
//                              the rows without one that it meets
// and what the row gives:
//   .is(uarch, codename)       uarch_names.h's uarch and the codename; nullptr: unknown
//   // [keys] note             its sources (above) and what the row is
constexpr NameRow kRows[] = {
    // Family 4: the 486s with CPUID [AP485]
    at(0x4, 0x0, 0x1).is(kI486, "i486DX"),                              // [AP485]
    at(0x4, 0x2).is(kI486, "i486SX"),                                   // [AP485]
    at(0x4, 0x3).is(kI486, "i486DX2"),                                  // [AP485]
    at(0x4, 0x4).is(kI486, "i486SL"),                                   // [AP485]
    at(0x4, 0x5).is(kI486, "i486SX2"),                                  // [AP485]
    at(0x4, 0x7).is(kI486, "i486DX2-WB"),                               // [AP485]
    at(0x4, 0x8).is(kI486, "i486DX4"),                                  // [AP485]

    // Family 5: Pentium [AP485]
    at(0x5, 0x0, 0x1).is(kP5, "P5"),                                    // [AP485]
    at(0x5, 0x2).is(kP5, "P54C"),                                       // [AP485]
    at(0x5, 0x3).is(kP5, "P24T"),                                       // [AP485] Pentium OverDrive for 486 systems
    at(0x5, 0x4).is(kP5, "P55C"),                                       // [AP485] Pentium MMX
    at(0x5, 0x5, 0x6).is(kP5, nullptr),                                 // [AP485] OverDrives: DX4, 5 V Pentium
    at(0x5, 0x7).is(kP5, "P54CS"),                                      // [AP485]
    at(0x5, 0x8).is(kP5, "Tillamook"),                                  // [AP485] mobile Pentium MMX, 0.25 um
    at(0x5, 0x9).steppings(0x0, 0x0).is(kQuark, "Clanton"),             // [IFH] Quark X1000 SoC
    at(0x5, 0x9).steppings(0x1, 0xF).is(kQuark, nullptr),               // [IFH] the later Quark microcontrollers

    // Family 6, P6 [AP485, SU]: the caches tell Celeron, Pentium II/III and Xeon apart
    at(0x6, 0x1).is(kP6, "P6"),                                         // [AP485, SU] Pentium Pro
    at(0x6, 0x3).steppings(0x0, 0x2).is(kP6, nullptr),                  // [AP485, SU] P II OverDrive 1632h, samples
    at(0x6, 0x3).steppings(0x3, 0xF).is(kP6, "Klamath"),                // [AP485, SU]
    at(0x6, 0x5).l2(0, 0).is(kP6, "Covington"),                         // [AP485, SU] Celeron without L2
    at(0x6, 0x5).l2(1, 1023).is(kP6, "Deschutes"),                      // [AP485, SU] Pentium II, mobile Pentium II
    at(0x6, 0x5).l2(1024, kMore).is(kP6, "Drake"),                      // [AP485, SU] Pentium II Xeon with 1 or 2 MB
    at(0x6, 0x6).l2(0, 128).is(kP6, "Mendocino"),                       // [AP485, SU] Celeron, 128 KB on die
    at(0x6, 0x6).l2(129, kMore).is(kP6, "Dixon"),                       // [AP485, SU] mobile Pentium II, 256 KB on die
    at(0x6, 0x7).l2(0, 1023).is(kP6, "Katmai"),                         // [AP485, SU]
    at(0x6, 0x7).l2(1024, kMore).is(kP6, "Tanner"),                     // [AP485, SU] Pentium III Xeon with 1 or 2 MB
    at(0x6, 0x8).is(kP6, "Coppermine"),                                 // [AP485, SU]
    at(0x6, 0xA).is(kP6, "Cascades"),                                   // [AP485, SU] P III Xeon, 1-2 MB on die
    at(0x6, 0xB).is(kP6, "Tualatin"),                                   // [AP485, SU]

    // Pentium M and its descendants [AP485, IFH, SU]
    at(0x6, 0x9).steppings(0x5, 0xF).is(kPentiumM, "Banias"),           // [AP485, IFH, SU]
    at(0x6, 0xD).is(kPentiumM, "Dothan"),                               // [AP485, IFH, SU]
    at(0x6, 0xE).is(kPentiumM, "Yonah"),                                // [AP485, IFH, SU] Core Solo and Duo
    at(0x6, 0x15).is(kPentiumM, "Tolapai"),                             // [SU] EP80579 integrated processor

    // Core, 65 nm [IFH, ARK]: one die sold as Merom, Conroe, Woodcrest, ...
    at(0x6, 0xF).is(kCore, nullptr),                                    // [IFH]
    at(0x6, 0xF).is(kCore, "Merom").named(                              // [ARK]
        "Core(TM)2*CPU* T####|Core(TM)2*CPU* L####|Core(TM)2*CPU* U####|Core(TM)2*CPU* X7###|Dual*CPU* T####"
        "|Celeron(R)*CPU* T1###|Celeron(R) M"),
    at(0x6, 0xF).named("Core(TM)2 CPU* 6###|Duo CPU* E6###|CPU* X6800|Xeon(R) CPU*30##").is(kCore, "Conroe"), // [ARK]
    at(0x6, 0xF).named("Duo CPU* E4###|Dual*CPU* E2###|Celeron(R) CPU* E1###").is(kCore, "Allendale"), // [ARK]
    at(0x6, 0xF).named("Quad CPU|CPU* Q6###|Xeon(R) CPU*32##").is(kCore, "Kentsfield"), // [ARK]
    at(0x6, 0xF).named("Xeon(R) CPU*51##").is(kCore, "Woodcrest"),      // [ARK]
    at(0x6, 0xF).named("Xeon(R) CPU*53##").is(kCore, "Clovertown"),     // [ARK]
    at(0x6, 0xF).named("Xeon(R) CPU*72##|Xeon(R) CPU*73##").is(kCore, "Tigerton"), // [ARK]
    at(0x6, 0x16).is(kCore, nullptr),                                   // [IFH] the single-core die
    at(0x6, 0x16).named("Celeron(R) M|Celeron(R) CPU* 5##").is(kCore, "Merom-L"), // [ARK]
    at(0x6, 0x16).named("Celeron(R) CPU* 4##|Celeron(R) CPU* 2##").is(kCore, "Conroe-L"), // [ARK]
    // Core, 45 nm [IFH, ARK]: the Penryn family
    at(0x6, 0x17).is(kCore, nullptr),                                   // [IFH]
    at(0x6, 0x17).is(kCore, "Penryn").named(                            // [ARK]
        " T####| P####| SP####| SL####| SU####| Q9000| Q9100| X9000| X9100|Celeron(R) CPU* 9##" "|Celeron(R) CPU* 7##"),
    at(0x6, 0x17).is(kCore, "Wolfdale").named(                          // [ARK]
        "Duo CPU* E7###|Duo CPU* E8###|Dual*CPU* E5###|Dual*CPU* E6###|Pentium(R) CPU* E5###"
        "|Pentium(R) CPU* E6###|Celeron(R) CPU* E3###|Xeon(R) CPU*31##"),
    at(0x6, 0x17).named("Xeon(R) CPU*52##").is(kCore, "Wolfdale-DP"),   // [ARK]
    at(0x6, 0x17).is(kCore, "Yorkfield").named(                         // [ARK]
        "CPU* Q8###|CPU* Q93##|CPU* Q94##|CPU* Q95##|CPU* Q96##|CPU* X96##|CPU* X97##|Xeon(R) CPU*33##"),
    at(0x6, 0x17).named("Xeon(R) CPU*54##").is(kCore, "Harpertown"),    // [ARK]
    at(0x6, 0x1D).is(kCore, "Dunnington"),                              // [IFH]

    // Nehalem and Westmere [IFH, ARK]
    at(0x6, 0x1A).is(kNehalem, nullptr),                                // [IFH]
    at(0x6, 0x1A).named("Core(TM) i7 CPU|Xeon(R) CPU* W35##").is(kNehalem, "Bloomfield"), // [ARK]
    at(0x6, 0x1A).named("Xeon(R) CPU*55##").is(kNehalem, "Nehalem-EP"), // [ARK]
    at(0x6, 0x1E).is(kNehalem, nullptr),                                // [IFH]
    at(0x6, 0x1E).named("i5 CPU* 7##|i7 CPU* 8##|Xeon(R) CPU*34##").is(kNehalem, "Lynnfield"), // [ARK]
    at(0x6, 0x1E).named("CPU* Q ###|CPU* X ###|Core(TM) CPU* Q ###").is(kNehalem, "Clarksfield"), // [ARK]
    at(0x6, 0x1E).is(kNehalem, "Jasper Forest").named(                  // [ARK]
        "Xeon(R) CPU* C55##|Xeon(R) CPU* EC55##|Xeon(R) CPU* LC55##"),
    at(0x6, 0x1F).is(kNehalem, nullptr),                                // [IFH] Auburndale and Havendale, never sold
    at(0x6, 0x2E).is(kNehalem, "Nehalem-EX"),                           // [IFH] Beckton
    at(0x6, 0x25).is(kWestmere, nullptr),                               // [IFH]
    at(0x6, 0x25).is(kWestmere, "Arrandale").named(                     // [ARK]
        "CPU* M ###|CPU* L ###|CPU* U ###|CPU* P4###|CPU* P6###|CPU* U3###|CPU* U5###"),
    at(0x6, 0x25).is(kWestmere, "Clarkdale").named(                     // [ARK]
        "i3 CPU* 5##|i5 CPU* 6##|CPU* G69##|Celeron(R) CPU* G1###|Xeon(R) CPU* L34##"),
    at(0x6, 0x2C).is(kWestmere, nullptr),                               // [IFH]
    at(0x6, 0x2C).named("Core(TM) i7 CPU|Xeon(R) CPU* W36##").is(kWestmere, "Gulftown"), // [ARK]
    at(0x6, 0x2C).is(kWestmere, "Westmere-EP").named(                   // [ARK]
        "Xeon(R) CPU*56##|Xeon(R) CPU* E56##|Xeon(R) CPU* X56##|Xeon(R) CPU* L56##"),
    at(0x6, 0x2F).is(kWestmere, "Westmere-EX"),                         // [IFH]

    // Sandy Bridge to Broadwell [IFH, ARK]
    at(0x6, 0x2A).is(kSandyBridge, "Sandy Bridge"),                     // [IFH]
    at(0x6, 0x2D).is(kSandyBridge, nullptr),                            // [IFH]
    at(0x6, 0x2D).named("Core(TM) i7").is(kSandyBridge, "Sandy Bridge-E"), // [ARK]
    at(0x6, 0x2D).is(kSandyBridge, "Sandy Bridge-EP").named(            // [ARK]
        "Xeon(R) CPU E5-16##|Xeon(R) CPU E5-26##|Xeon(R) CPU E5-46##"),
    at(0x6, 0x2D).named("Xeon(R) CPU E5-24##|Xeon(R) CPU E5-14##").is(kSandyBridge, "Sandy Bridge-EN"), // [ARK]
    at(0x6, 0x3A).is(kIvyBridge, "Ivy Bridge"),                         // [IFH]
    // Brandless 3Eh: the E and EP parts are stepping 4 (S1, M1), the EX parts
    // (Xeon E7 v2) stepping 7 alone (D1) [SU]
    at(0x6, 0x3E).steppings(0x0, 0x6).is(kIvyBridge, nullptr),          // [IFH]
    at(0x6, 0x3E).steppings(0x7, 0x7).is(kIvyBridge, "Ivy Bridge-EX"),  // [IFH, SU] Xeon E7 v2 spec update
    at(0x6, 0x3E).steppings(0x8, 0xF).is(kIvyBridge, nullptr),          // [IFH]
    at(0x6, 0x3E).named("Core(TM) i7").is(kIvyBridge, "Ivy Bridge-E"),  // [ARK]
    at(0x6, 0x3E).is(kIvyBridge, "Ivy Bridge-EP").named(                // [ARK]
        "Xeon(R) CPU E5-16## v2|Xeon(R) CPU E5-26## v2|Xeon(R) CPU E5-46## v2"),
    at(0x6, 0x3E).named("Xeon(R) CPU E5-14## v2|Xeon(R) CPU E5-24## v2").is(kIvyBridge, "Ivy Bridge-EN"), // [ARK]
    at(0x6, 0x3E).named("Xeon(R) CPU E7-").is(kIvyBridge, "Ivy Bridge-EX"), // [ARK]
    at(0x6, 0x3C).is(kHaswell, "Haswell"),                              // [IFH]
    at(0x6, 0x45).is(kHaswell, "Haswell"),                              // [IFH] ULT
    at(0x6, 0x46).is(kHaswell, "Crystal Well"),                         // [IFH] with eDRAM
    // Brandless 3Fh: the E and EP parts are stepping 2 (R2, M1, C1), the EX
    // parts (Xeon E7 v3) stepping 4 alone (E0) [SU]; no Haswell-E has more
    // than 8 cores (i7-5960X) [ARK], so more at stepping 2 is EP
    at(0x6, 0x3F).steppings(0x0, 0x1).is(kHaswell, nullptr),            // [IFH]
    at(0x6, 0x3F).steppings(0x2, 0x2).core_count(0, 8).is(kHaswell, nullptr), // [IFH] E or EP
    at(0x6, 0x3F).steppings(0x2, 0x2).core_count(9, 18).is(kHaswell, "Haswell-EP"), // [SU, ARK] the larger dies
    at(0x6, 0x3F).steppings(0x3, 0x3).is(kHaswell, nullptr),            // [IFH]
    at(0x6, 0x3F).steppings(0x4, 0x4).is(kHaswell, "Haswell-EX"),       // [IFH, SU] Xeon E7 v3 spec update
    at(0x6, 0x3F).steppings(0x5, 0xF).is(kHaswell, nullptr),            // [IFH]
    at(0x6, 0x3F).named("Core(TM) i7").is(kHaswell, "Haswell-E"),       // [ARK]
    at(0x6, 0x3F).named("Xeon(R) CPU E5-").is(kHaswell, "Haswell-EP"),  // [ARK]
    at(0x6, 0x3F).named("Xeon(R) CPU E7-").is(kHaswell, "Haswell-EX"),  // [ARK]
    at(0x6, 0x3D).is(kBroadwell, "Broadwell"),                          // [IFH]
    at(0x6, 0x47).is(kBroadwell, "Broadwell"),                          // [IFH] with eDRAM
    at(0x6, 0x4F).is(kBroadwell, nullptr),                              // [IFH]
    at(0x6, 0x4F).named("Core(TM) i7").is(kBroadwell, "Broadwell-E"),   // [ARK]
    at(0x6, 0x4F).named("Xeon(R) CPU E5-").is(kBroadwell, "Broadwell-EP"), // [ARK]
    at(0x6, 0x4F).named("Xeon(R) CPU E7-").is(kBroadwell, "Broadwell-EX"), // [ARK]
    at(0x6, 0x56).is(kBroadwell, "Broadwell-DE"),                       // [IFH]

    // Skylake and the parts built on its core [IFH: Kaby, Coffee, Whiskey,
    // Amber, Comet, Cascade and Cooper Lake are "Sky Lake"]
    at(0x6, 0x4E).is(kSkylake, "Skylake"),                              // [IFH]
    at(0x6, 0x5E).is(kSkylake, "Skylake"),                              // [IFH]
    at(0x6, 0x55).steppings(0x0, 0x4).is(kSkylake, nullptr),            // [IFH]
    at(0x6, 0x55).steppings(0x0, 0x4).is(kSkylake, "Skylake-SP").named( // [ARK]
        "Xeon(R) Platinum|Xeon(R) Gold|Xeon(R) Silver|Xeon(R) Bronze|Jintide"),
    at(0x6, 0x55).steppings(0x0, 0x4).named("Core(TM) i#-").is(kSkylake, "Skylake-X"), // [ARK]
    at(0x6, 0x55).steppings(0x0, 0x4).named("Xeon(R) W-").is(kSkylake, "Skylake-W"), // [ARK]
    at(0x6, 0x55).steppings(0x0, 0x4).named("Xeon(R) D-").is(kSkylake, "Skylake-D"), // [ARK]
    at(0x6, 0x55).steppings(0x5, 0x7).is(kSkylake, nullptr),            // [IFH] Cascade Lake
    at(0x6, 0x55).steppings(0x5, 0x7).is(kSkylake, "Cascade Lake-SP").named( // [ARK]
        "Xeon(R) Platinum|Xeon(R) Gold|Xeon(R) Silver|Xeon(R) Bronze"),
    at(0x6, 0x55).steppings(0x5, 0x7).named("Core(TM) i#-").is(kSkylake, "Cascade Lake-X"), // [ARK]
    at(0x6, 0x55).steppings(0x5, 0x7).named("Xeon(R) W-").is(kSkylake, "Cascade Lake-W"), // [ARK]
    at(0x6, 0x55).steppings(0x8, 0x9).is(kSkylake, nullptr),            // [IFH]
    at(0x6, 0x55).steppings(0xA, 0xB).is(kSkylake, "Cooper Lake"),      // [IFH]
    at(0x6, 0x55).steppings(0xC, 0xF).is(kSkylake, nullptr),            // [IFH]
    at(0x6, 0x8E).steppings(0x0, 0x9).is(kSkylake, "Kaby Lake"),        // [IFH] U and Y
    at(0x6, 0x8E).steppings(0x9, 0x9).named("-8###Y| 4425Y").is(kSkylake, "Amber Lake"), // [ARK]
    at(0x6, 0x8E).steppings(0xA, 0xA).is(kSkylake, nullptr),            // [IFH]
    at(0x6, 0x8E).steppings(0xA, 0xA).named("-8##0U|-8##5U|-8130U| 3867U| 4417U").is(kSkylake, "Kaby Lake-R"), // [ARK]
    at(0x6, 0x8E).steppings(0xA, 0xA).named("-8##9U").is(kSkylake, "Coffee Lake"), // [ARK]
    at(0x6, 0x8E).steppings(0xB, 0xB).is(kSkylake, "Whiskey Lake"),     // [IFH]
    at(0x6, 0x8E).steppings(0xC, 0xF).is(kSkylake, nullptr),            // [IFH]
    at(0x6, 0x8E).steppings(0xC, 0xF).named("-8###U| 4305U| 5405U").is(kSkylake, "Whiskey Lake"), // [ARK]
    at(0x6, 0x8E).steppings(0xC, 0xF).named("-8###Y|-10###Y").is(kSkylake, "Amber Lake"), // [ARK]
    at(0x6, 0x8E).steppings(0xC, 0xF).named("-10###U| 5205U| 6405U").is(kSkylake, "Comet Lake"), // [ARK]
    at(0x6, 0x9E).steppings(0x0, 0x9).is(kSkylake, "Kaby Lake"),        // [IFH] S, H, X, G
    at(0x6, 0x9E).steppings(0x9, 0x9).named("-8###G").is(kSkylake, "Kaby Lake-G"), // [ARK]
    at(0x6, 0x9E).steppings(0x9, 0x9).named("-7740X|-7640X").is(kSkylake, "Kaby Lake-X"), // [ARK]
    at(0x6, 0x9E).steppings(0xA, 0xF).is(kSkylake, "Coffee Lake"),      // [IFH] including its 9th generation refresh
    at(0x6, 0xA5).is(kSkylake, "Comet Lake"),                           // [IFH] S and H
    at(0x6, 0xA6).is(kSkylake, "Comet Lake"),                           // [IFH] U, 6 cores

    // The Coves [IFH]
    at(0x6, 0x66).is(kPalmCove, "Cannon Lake"),                         // [IFH]
    at(0x6, 0x6A).is(kSunnyCove, "Ice Lake-SP"),                        // [IFH]
    at(0x6, 0x6C).is(kSunnyCove, "Ice Lake-D"),                         // [IFH]
    at(0x6, 0x7D, 0x7E).is(kSunnyCove, "Ice Lake"),                     // [IFH] client
    at(0x6, 0x9D).is(kSunnyCove, "Spring Hill"),                        // [IFH] NNP-I
    at(0x6, 0xA7).is(kCypressCove, "Rocket Lake"),                      // [IFH]
    at(0x6, 0x8C).is(kWillowCove, "Tiger Lake"),                        // [IFH] UP3, UP4
    at(0x6, 0x8D).is(kWillowCove, "Tiger Lake-H"),                      // [IFH]
    at(0x6, 0x8F).is(kGoldenCove, "Sapphire Rapids"),                   // [IFH]
    at(0x6, 0xCF).is(kRaptorCove, "Emerald Rapids"),                    // [IFH]
    at(0x6, 0xAD).is(kRedwoodCove, "Granite Rapids"),                   // [IFH]
    at(0x6, 0xAE).is(kRedwoodCove, "Granite Rapids-D"),                 // [IFH]
    at(0x6, 0xD7).is(kRaptorCove, "Bartlett Lake"),                     // [IFH] 12 performance cores
    at(0x13, 0x01).is(kPantherCove, "Diamond Rapids"),                  // [IFH]

    // Hybrid parts: the core type picks the uarch [IFH, 1AH]
    at(0x6, 0x8A).on(P).is(kSunnyCove, "Lakefield"),                    // [IFH, 1AH]
    at(0x6, 0x8A).on(E).is(kTremont, "Lakefield"),                      // [IFH, 1AH]
    at(0x6, 0x97).on(P).is(kGoldenCove, "Alder Lake-S"),                // [IFH, 1AH]
    at(0x6, 0x97).on(E).is(kGracemont, "Alder Lake-S"),                 // [IFH, 1AH]
    at(0x6, 0x9A).on(P).is(kGoldenCove, "Alder Lake-P"),                // [IFH, 1AH]
    at(0x6, 0x9A).on(E).is(kGracemont, "Alder Lake-P"),                 // [IFH, 1AH]
    at(0x6, 0xB7).on(P).is(kRaptorCove, "Raptor Lake-S"),               // [IFH, 1AH]
    at(0x6, 0xB7).on(E).is(kGracemont, "Raptor Lake-S"),                // [IFH, 1AH]
    at(0x6, 0xB7).on(P).named("Core(TM) # 2##*E").is(kRaptorCove, "Bartlett Lake"), // [ARK] Bartlett Lake-S, hybrid
    at(0x6, 0xB7).on(E).named("Core(TM) # 2##*E").is(kGracemont, "Bartlett Lake"), // [ARK]
    at(0x6, 0xBF).on(P).is(kRaptorCove, "Raptor Lake-S"),               // [IFH, 1AH]
    at(0x6, 0xBF).on(E).is(kGracemont, "Raptor Lake-S"),                // [IFH, 1AH]
    at(0x6, 0xBA).on(P).is(kRaptorCove, "Raptor Lake-P"),               // [IFH, 1AH]
    at(0x6, 0xBA).on(E).is(kGracemont, "Raptor Lake-P"),                // [IFH, 1AH]
    at(0x6, 0xAA).on(P).is(kRedwoodCove, "Meteor Lake"),                // [IFH, 1AH]
    at(0x6, 0xAA).on(E).is(kCrestmont, "Meteor Lake"),                  // [IFH, 1AH]
    at(0x6, 0xAC).on(P).is(kRedwoodCove, "Meteor Lake-S"),              // [IFH, 1AH]
    at(0x6, 0xAC).on(E).is(kCrestmont, "Meteor Lake-S"),                // [IFH, 1AH]
    at(0x6, 0xB5).on(P).is(kRedwoodCove, "Arrow Lake-U"),               // [IFH, 1AH] Meteor Lake's cores: native ID 2
    at(0x6, 0xB5).on(E).is(kCrestmont, "Arrow Lake-U"),                 // [IFH, 1AH]
    at(0x6, 0xC6).on(P).is(kLionCove, "Arrow Lake-S"),                  // [IFH, 1AH]
    at(0x6, 0xC6).on(E).is(kSkymont, "Arrow Lake-S"),                   // [IFH, 1AH]
    at(0x6, 0xC5).on(P).is(kLionCove, "Arrow Lake-H"),                  // [IFH, 1AH]
    at(0x6, 0xC5).on(E).native(0x2).is(kCrestmont, "Arrow Lake-H"),     // [IFH, 1AH] the low-power island's cores
    at(0x6, 0xC5).on(E).native(0x3).is(kSkymont, "Arrow Lake-H"),       // [IFH, 1AH]
    at(0x6, 0xBD).on(P).is(kLionCove, "Lunar Lake"),                    // [IFH, 1AH]
    at(0x6, 0xBD).on(E).is(kSkymont, "Lunar Lake"),                     // [IFH, 1AH]
    at(0x6, 0xCC).on(P).is(kCougarCove, "Panther Lake"),                // [IFH, 1AH]
    at(0x6, 0xCC).on(E).is(kDarkmont, "Panther Lake"),                  // [IFH, 1AH]
    at(0x6, 0xE5).on(P).is(kCougarCove, "Panther Lake-R"),              // [IFH, 1AH]
    at(0x6, 0xE5).on(E).is(kDarkmont, "Panther Lake-R"),                // [IFH, 1AH]
    at(0x6, 0xD5).on(P).is(kCougarCove, "Wildcat Lake"),                // [IFH, 1AH]
    at(0x6, 0xD5).on(E).is(kDarkmont, "Wildcat Lake"),                  // [IFH, 1AH]
    at(0x12, 0x01).on(P).is(kCoyoteCove, "Nova Lake-S"),                // [IFH, 1AH]
    at(0x12, 0x01).on(E).is(kArcticWolf, "Nova Lake-S"),                // [IFH, 1AH]
    at(0x12, 0x03).on(P).is(kCoyoteCove, "Nova Lake"),                  // [IFH, 1AH]
    at(0x12, 0x03).on(E).is(kArcticWolf, "Nova Lake"),                  // [IFH, 1AH]

    // Atom and the E-core-only parts [IFH, ARK]
    at(0x6, 0x1C).steppings(0x0, 0x9).is(kBonnell, nullptr),            // [IFH]
    at(0x6, 0x1C).steppings(0x0, 0x9).named("Atom(TM) CPU Z5##").is(kBonnell, "Silverthorne"), // [ARK]
    at(0x6, 0x1C).steppings(0x0, 0x9).is(kBonnell, "Diamondville").named( // [ARK]
        "Atom(TM) CPU N2##|Atom(TM) CPU  2##|Atom(TM) CPU  3##"),
    at(0x6, 0x1C).steppings(0xA, 0xF).is(kBonnell, "Pineview"),         // [IFH]
    at(0x6, 0x26).is(kBonnell, nullptr),                                // [IFH]
    at(0x6, 0x26).named("Atom(TM) CPU Z6##").is(kBonnell, "Lincroft"),  // [ARK]
    at(0x6, 0x26).named("Atom(TM) CPU E6##").is(kBonnell, "Tunnel Creek"), // [ARK]
    at(0x6, 0x27).is(kSaltwell, "Penwell"),                             // [IFH]
    at(0x6, 0x35).is(kSaltwell, "Cloverview"),                          // [IFH]
    at(0x6, 0x36).is(kSaltwell, nullptr),                               // [IFH]
    at(0x6, 0x36).named("Atom(TM) CPU D2###|Atom(TM) CPU N2###").is(kSaltwell, "Cedarview"), // [ARK]
    at(0x6, 0x36).named("Atom(TM) CPU S12##").is(kSaltwell, "Centerton"), // [ARK]
    at(0x6, 0x37).is(kSilvermont, "Bay Trail"),                         // [IFH]
    at(0x6, 0x4A).is(kSilvermont, "Merrifield"),                        // [IFH]
    at(0x6, 0x4D).is(kSilvermont, nullptr),                             // [IFH]
    at(0x6, 0x4D).named("Atom(TM) CPU  C2##0").is(kSilvermont, "Avoton"), // [ARK]
    at(0x6, 0x4D).named("Atom(TM) CPU  C2##8").is(kSilvermont, "Rangeley"), // [ARK]
    at(0x6, 0x5A).is(kSilvermont, "Moorefield"),                        // [IFH, SDM4] Anniedale SoC
    at(0x6, 0x5D).is(kSilvermont, "SoFIA"),                             // [SDM4] Atom x3-C3000
    at(0x6, 0x4C).is(kAirmont, nullptr),                                // [IFH]
    at(0x6, 0x4C).named("Atom(TM) x#-Z8###|Atom(TM) CPU  Z8###").is(kAirmont, "Cherry Trail"), // [ARK]
    at(0x6, 0x4C).is(kAirmont, "Braswell").named(                       // [ARK]
        "CPU  N3###|CPU  J3###|Pentium(R) CPU  N3###|Pentium(R) CPU  J3###"),
    at(0x6, 0x75).is(kAirmont, nullptr),                                // [IFH] Lightning Mountain, and others' SoCs
    at(0x6, 0x5C).is(kGoldmont, "Apollo Lake"),                         // [IFH]
    at(0x6, 0x5F).is(kGoldmont, "Denverton"),                           // [IFH]
    at(0x6, 0x7A).is(kGoldmontPlus, "Gemini Lake"),                     // [IFH]
    at(0x6, 0x86).is(kTremont, nullptr),                                // [IFH] Jacobsville, Snow Ridge
    at(0x6, 0x96).is(kTremont, "Elkhart Lake"),                         // [IFH]
    at(0x6, 0x9C).is(kTremont, "Jasper Lake"),                          // [IFH]
    at(0x6, 0xBE).is(kGracemont, "Alder Lake-N"),                       // [IFH]
    at(0x6, 0xBE).named("Core(TM) 3 N3##|Intel(R) N150|Intel(R) N250").is(kGracemont, "Twin Lake"), // [ARK]
    at(0x6, 0xAF).is(kCrestmont, "Sierra Forest"),                      // [IFH]
    at(0x6, 0xB6).is(kCrestmont, "Grand Ridge"),                        // [IFH]
    at(0x6, 0xDD).is(kDarkmont, "Clearwater Forest"),                   // [IFH]
    at(0x6, 0x57).is(kKnightsLanding, "Knights Landing"),               // [IFH]
    at(0x6, 0x85).is(kKnightsLanding, "Knights Mill"),                  // [IFH]
    at(0xB, 0x01).is(kKnightsCorner, "Knights Corner"),                 // [KNC] the coprocessor's own CPUID

    // Family 0Fh: NetBurst [AP485, IFH, SU]
    at(0xF, 0x0, 0x1).is(kNetBurst, "Willamette"),                      // [AP485, IFH, SU]
    at(0xF, 0x0, 0x1).named("Xeon").is(kNetBurst, "Foster"),            // [ARK]
    at(0xF, 0x2).l3(0, 0).is(kNetBurst, "Northwood"),                   // [AP485, IFH, SU]
    at(0xF, 0x2).l3(0, 0).named("Xeon").is(kNetBurst, "Prestonia"),     // [ARK]
    at(0xF, 0x2).l3(1, kMore).is(kNetBurst, "Gallatin"),                // [AP485, SU] Xeon MP, P4 Extreme Edition
    at(0xF, 0x3).is(kNetBurst, "Prescott"),                             // [AP485, IFH, SU]
    at(0xF, 0x3).named("Xeon").is(kNetBurst, "Nocona"),                 // [ARK]
    at(0xF, 0x4).core_count(1, 1).l2(0, 1024).is(kNetBurst, "Prescott"), // [AP485, IFH, SU]
    at(0xF, 0x4).core_count(1, 1).l2(1025, kMore).is(kNetBurst, "Prescott-2M"), // [AP485, IFH, SU]
    at(0xF, 0x4).core_count(2, 2).is(kNetBurst, "Smithfield"),          // [AP485, IFH, SU] Pentium D 800
    at(0xF, 0x4).core_count(1, 1).l2(0, 1024).l3(0, 0).named("Xeon(TM) CPU").is(kNetBurst, "Nocona"), // [ARK]
    at(0xF, 0x4).core_count(1, 1).l2(0, 1024).l3(0, 0).named("Xeon(TM) MP").is(kNetBurst, "Cranford"), // [ARK]
    at(0xF, 0x4).core_count(1, 1).l2(1025, kMore).l3(0, 0).named("Xeon").is(kNetBurst, "Irwindale"), // [ARK]
    at(0xF, 0x4).core_count(1, 1).l3(1, kMore).named("Xeon").is(kNetBurst, "Potomac"), // [ARK]
    at(0xF, 0x4).core_count(2, 2).named("Xeon").is(kNetBurst, "Paxville"), // [ARK]
    at(0xF, 0x6).l3(0, 0).core_count(1, 1).is(kNetBurst, "Cedar Mill"), // [AP485, IFH, SU]
    at(0xF, 0x6).l3(0, 0).core_count(2, 2).is(kNetBurst, "Presler"),    // [AP485, IFH, SU] Pentium D 900
    at(0xF, 0x6).l3(0, 0).named("Xeon").is(kNetBurst, "Dempsey"),       // [ARK]
    at(0xF, 0x6).l3(1, kMore).is(kNetBurst, "Tulsa"),                   // [AP485, IFH, SU]
};
// clang-format on

}  // namespace

const VendorTable kIntelNames = {"Intel", {"GenuineIntel"}, kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace cpuprobe::decode::names
