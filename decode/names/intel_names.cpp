// Intel's processors, from the first 486 that answers CPUID to today's.
//
// Sources, cited per row by key:
//   [AP485]  Intel, "Processor Identification and the CPUID Instruction",
//            application note 485: families 4-6 and 15, models and the
//            cache sizes that tell Celeron, Pentium and Xeon apart.
//   [IFH]    Linux, arch/x86/include/asm/intel-family.h: family 6, 15, 18
//            and 19 models, with their core (Sky Lake, Golden Cove, ...).
//   [SU]     the processors' specification updates: the CPUID signature
//            of each stepping of each product.
//   [ARK]    Intel's product database: the code name of each product,
//            by the model number the brand string carries.
//   [1AH]    Intel SDM vol. 2A, CPUID leaf 1AH: core type and native model
//            ID of each core of a hybrid part (Linux names ID 2 Crestmont
//            and 3 Skymont in intel-family.h).
//
// Codenames follow Intel's: the platform code name of the product (ARK),
// with the die's segment letter where Linux and Intel split one code name
// over several CPUID models (Alder Lake-S 97h, Alder Lake-P 9Ah). Where a
// signature serves products of several code names, the brand decides; a
// brand the rows do not know leaves the codename empty.
#include "names/name_table.h"
#include "names/uarch_names.h"

namespace cpuprobe::decode::names {
namespace {

constexpr CoreKind P = CoreKind::intel_core, E = CoreKind::intel_atom;

// clang-format off
constexpr NameRow kRows[] = {
    // Family 4: the 486s with CPUID [AP485]
    at(4, 0x0, 0x1).is(kI486, "i486DX"),
    at(4, 0x2).is(kI486, "i486SX"),
    at(4, 0x3).is(kI486, "i486DX2"),
    at(4, 0x4).is(kI486, "i486SL"),
    at(4, 0x5).is(kI486, "i486SX2"),
    at(4, 0x7).is(kI486, "i486DX2-WB"),
    at(4, 0x8).is(kI486, "i486DX4"),

    // Family 5: Pentium [AP485]
    at(5, 0x0, 0x1).is(kP5, "P5"),
    at(5, 0x2).is(kP5, "P54C"),
    at(5, 0x3).is(kP5, "P24T"),                                   // Pentium OverDrive for 486 systems
    at(5, 0x4).is(kP5, "P55C"),                                   // Pentium MMX
    at(5, 0x5, 0x6).is(kP5, nullptr),                             // OverDrives for DX4 and 5 V Pentium systems
    at(5, 0x7).is(kP5, "P54CS"),
    at(5, 0x8).is(kP5, "Tillamook"),                              // mobile Pentium MMX, 0.25 um
    at(5, 0x9).steppings(0x0, 0x0).is(kQuark, "Clanton"),         // Quark X1000 [IFH]
    at(5, 0x9).steppings(0x1, 0xF).is(kQuark, nullptr),           // later Quark microcontrollers

    // Family 6, P6 [AP485, SU]: the caches tell Celeron, Pentium II/III and Xeon apart
    at(6, 0x1).is(kP6, "P6"),                                     // Pentium Pro
    at(6, 0x3).steppings(0x0, 0x2).is(kP6, nullptr),              // Pentium II OverDrive (1632h) and samples
    at(6, 0x3).steppings(0x3, 0xF).is(kP6, "Klamath"),
    at(6, 0x5).l2(0, 0).is(kP6, "Covington"),                     // Celeron without L2
    at(6, 0x5).l2(1, 1023).is(kP6, "Deschutes"),                  // Pentium II, mobile Pentium II
    at(6, 0x5).l2(1024, kMore).is(kP6, "Drake"),                  // Pentium II Xeon with 1 or 2 MB
    at(6, 0x6).l2(0, 128).is(kP6, "Mendocino"),                   // Celeron, 128 KB on die
    at(6, 0x6).l2(129, kMore).is(kP6, "Dixon"),                   // mobile Pentium II, 256 KB on die
    at(6, 0x7).l2(0, 1023).is(kP6, "Katmai"),
    at(6, 0x7).l2(1024, kMore).is(kP6, "Tanner"),                 // Pentium III Xeon with 1 or 2 MB
    at(6, 0x8).is(kP6, "Coppermine"),
    at(6, 0xA).is(kP6, "Cascades"),                               // Pentium III Xeon, 1 or 2 MB on die
    at(6, 0xB).is(kP6, "Tualatin"),

    // Pentium M and its descendants [AP485, IFH, SU]
    at(6, 0x9).steppings(0x5, 0xF).is(kPentiumM, "Banias"),
    at(6, 0xD).is(kPentiumM, "Dothan"),
    at(6, 0xE).is(kPentiumM, "Yonah"),                            // Core Solo and Duo
    at(6, 0x15).is(kPentiumM, "Tolapai"),                         // EP80579 system on a chip

    // Core, 65 nm [IFH, ARK]: one die sold as Merom, Conroe, Woodcrest, ...
    at(6, 0xF).is(kCore, nullptr),
    at(6, 0xF).named("Core(TM)2*CPU* T####|Core(TM)2*CPU* L####|Core(TM)2*CPU* U####|Core(TM)2*CPU* X7###|Dual*CPU* T####|Celeron(R)*CPU* T1###|Celeron(R) M").is(kCore, "Merom"),
    at(6, 0xF).named("Core(TM)2 CPU* 6###|Duo CPU* E6###|CPU* X6800|Xeon(R) CPU*30##").is(kCore, "Conroe"),
    at(6, 0xF).named("Duo CPU* E4###|Dual*CPU* E2###|Celeron(R) CPU* E1###").is(kCore, "Allendale"),
    at(6, 0xF).named("Quad CPU|CPU* Q6###|Xeon(R) CPU*32##").is(kCore, "Kentsfield"),
    at(6, 0xF).named("Xeon(R) CPU*51##").is(kCore, "Woodcrest"),
    at(6, 0xF).named("Xeon(R) CPU*53##").is(kCore, "Clovertown"),
    at(6, 0xF).named("Xeon(R) CPU*72##|Xeon(R) CPU*73##").is(kCore, "Tigerton"),
    at(6, 0x16).is(kCore, nullptr),                               // the single-core die
    at(6, 0x16).named("Celeron(R) M|Celeron(R) CPU* 5##").is(kCore, "Merom-L"),
    at(6, 0x16).named("Celeron(R) CPU* 4##|Celeron(R) CPU* 2##").is(kCore, "Conroe-L"),
    // Core, 45 nm [IFH, ARK]: the Penryn family
    at(6, 0x17).is(kCore, nullptr),
    at(6, 0x17).named(" T####| P####| SP####| SL####| SU####| Q9000| Q9100| X9000| X9100|Celeron(R) CPU* 9##|Celeron(R) CPU* 7##").is(kCore, "Penryn"),
    at(6, 0x17).named("Duo CPU* E7###|Duo CPU* E8###|Dual*CPU* E5###|Dual*CPU* E6###|Pentium(R) CPU* E5###|Pentium(R) CPU* E6###|Celeron(R) CPU* E3###|Xeon(R) CPU*31##").is(kCore, "Wolfdale"),
    at(6, 0x17).named("Xeon(R) CPU*52##").is(kCore, "Wolfdale-DP"),
    at(6, 0x17).named("CPU* Q8###|CPU* Q93##|CPU* Q94##|CPU* Q95##|CPU* Q96##|CPU* X96##|CPU* X97##|Xeon(R) CPU*33##").is(kCore, "Yorkfield"),
    at(6, 0x17).named("Xeon(R) CPU*54##").is(kCore, "Harpertown"),
    at(6, 0x1D).is(kCore, "Dunnington"),

    // Nehalem and Westmere [IFH, ARK]
    at(6, 0x1A).is(kNehalem, nullptr),
    at(6, 0x1A).named("Core(TM) i7 CPU|Xeon(R) CPU* W35##").is(kNehalem, "Bloomfield"),
    at(6, 0x1A).named("Xeon(R) CPU*55##").is(kNehalem, "Nehalem-EP"),
    at(6, 0x1E).is(kNehalem, nullptr),
    at(6, 0x1E).named("i5 CPU* 7##|i7 CPU* 8##|Xeon(R) CPU*34##").is(kNehalem, "Lynnfield"),
    at(6, 0x1E).named("CPU* Q ###|CPU* X ###|Core(TM) CPU* Q ###").is(kNehalem, "Clarksfield"),
    at(6, 0x1E).named("Xeon(R) CPU* C55##|Xeon(R) CPU* EC55##|Xeon(R) CPU* LC55##").is(kNehalem, "Jasper Forest"),
    at(6, 0x1F).is(kNehalem, nullptr),                            // Auburndale and Havendale, never sold
    at(6, 0x2E).is(kNehalem, "Nehalem-EX"),                       // Beckton
    at(6, 0x25).is(kWestmere, nullptr),
    at(6, 0x25).named("CPU* M ###|CPU* L ###|CPU* U ###|CPU* P4###|CPU* P6###|CPU* U3###|CPU* U5###").is(kWestmere, "Arrandale"),
    at(6, 0x25).named("i3 CPU* 5##|i5 CPU* 6##|CPU* G69##|Celeron(R) CPU* G1###|Xeon(R) CPU* L34##").is(kWestmere, "Clarkdale"),
    at(6, 0x2C).is(kWestmere, nullptr),
    at(6, 0x2C).named("Core(TM) i7 CPU|Xeon(R) CPU* W36##").is(kWestmere, "Gulftown"),
    at(6, 0x2C).named("Xeon(R) CPU*56##|Xeon(R) CPU* E56##|Xeon(R) CPU* X56##|Xeon(R) CPU* L56##").is(kWestmere, "Westmere-EP"),
    at(6, 0x2F).is(kWestmere, "Westmere-EX"),

    // Sandy Bridge to Broadwell [IFH, ARK]
    at(6, 0x2A).is(kSandyBridge, "Sandy Bridge"),
    at(6, 0x2D).is(kSandyBridge, nullptr),
    at(6, 0x2D).named("Core(TM) i7").is(kSandyBridge, "Sandy Bridge-E"),
    at(6, 0x2D).named("Xeon(R) CPU E5-16##|Xeon(R) CPU E5-26##|Xeon(R) CPU E5-46##").is(kSandyBridge, "Sandy Bridge-EP"),
    at(6, 0x2D).named("Xeon(R) CPU E5-24##|Xeon(R) CPU E5-14##").is(kSandyBridge, "Sandy Bridge-EN"),
    at(6, 0x3A).is(kIvyBridge, "Ivy Bridge"),
    at(6, 0x3E).is(kIvyBridge, nullptr),
    at(6, 0x3E).named("Core(TM) i7").is(kIvyBridge, "Ivy Bridge-E"),
    at(6, 0x3E).named("Xeon(R) CPU E5-16## v2|Xeon(R) CPU E5-26## v2|Xeon(R) CPU E5-46## v2").is(kIvyBridge, "Ivy Bridge-EP"),
    at(6, 0x3E).named("Xeon(R) CPU E5-14## v2|Xeon(R) CPU E5-24## v2").is(kIvyBridge, "Ivy Bridge-EN"),
    at(6, 0x3E).named("Xeon(R) CPU E7-").is(kIvyBridge, "Ivy Bridge-EX"),
    at(6, 0x3C).is(kHaswell, "Haswell"),
    at(6, 0x45).is(kHaswell, "Haswell"),                          // ULT
    at(6, 0x46).is(kHaswell, "Crystal Well"),                     // with eDRAM
    at(6, 0x3F).is(kHaswell, nullptr),
    at(6, 0x3F).named("Core(TM) i7").is(kHaswell, "Haswell-E"),
    at(6, 0x3F).named("Xeon(R) CPU E5-").is(kHaswell, "Haswell-EP"),
    at(6, 0x3F).named("Xeon(R) CPU E7-").is(kHaswell, "Haswell-EX"),
    at(6, 0x3D).is(kBroadwell, "Broadwell"),
    at(6, 0x47).is(kBroadwell, "Broadwell"),                      // with eDRAM
    at(6, 0x4F).is(kBroadwell, nullptr),
    at(6, 0x4F).named("Core(TM) i7").is(kBroadwell, "Broadwell-E"),
    at(6, 0x4F).named("Xeon(R) CPU E5-").is(kBroadwell, "Broadwell-EP"),
    at(6, 0x4F).named("Xeon(R) CPU E7-").is(kBroadwell, "Broadwell-EX"),
    at(6, 0x56).is(kBroadwell, "Broadwell-DE"),

    // Skylake and the parts built on its core [IFH: Kaby, Coffee, Whiskey,
    // Amber, Comet, Cascade and Cooper Lake are "Sky Lake"]
    at(6, 0x4E).is(kSkylake, "Skylake"),
    at(6, 0x5E).is(kSkylake, "Skylake"),
    at(6, 0x55).steppings(0x0, 0x4).is(kSkylake, nullptr),
    at(6, 0x55).steppings(0x0, 0x4).named("Xeon(R) Platinum|Xeon(R) Gold|Xeon(R) Silver|Xeon(R) Bronze|Jintide").is(kSkylake, "Skylake-SP"),
    at(6, 0x55).steppings(0x0, 0x4).named("Core(TM) i#-").is(kSkylake, "Skylake-X"),
    at(6, 0x55).steppings(0x0, 0x4).named("Xeon(R) W-").is(kSkylake, "Skylake-W"),
    at(6, 0x55).steppings(0x0, 0x4).named("Xeon(R) D-").is(kSkylake, "Skylake-D"),
    at(6, 0x55).steppings(0x5, 0x7).is(kSkylake, nullptr),        // Cascade Lake
    at(6, 0x55).steppings(0x5, 0x7).named("Xeon(R) Platinum|Xeon(R) Gold|Xeon(R) Silver|Xeon(R) Bronze").is(kSkylake, "Cascade Lake-SP"),
    at(6, 0x55).steppings(0x5, 0x7).named("Core(TM) i#-").is(kSkylake, "Cascade Lake-X"),
    at(6, 0x55).steppings(0x5, 0x7).named("Xeon(R) W-").is(kSkylake, "Cascade Lake-W"),
    at(6, 0x55).steppings(0x8, 0x9).is(kSkylake, nullptr),
    at(6, 0x55).steppings(0xA, 0xB).is(kSkylake, "Cooper Lake"),
    at(6, 0x55).steppings(0xC, 0xF).is(kSkylake, nullptr),
    at(6, 0x8E).steppings(0x0, 0x9).is(kSkylake, "Kaby Lake"),   // U and Y
    at(6, 0x8E).steppings(0x9, 0x9).named("-8###Y| 4425Y").is(kSkylake, "Amber Lake"),
    at(6, 0x8E).steppings(0xA, 0xA).is(kSkylake, nullptr),
    at(6, 0x8E).steppings(0xA, 0xA).named("-8##0U|-8##5U|-8130U| 3867U| 4417U").is(kSkylake, "Kaby Lake-R"),
    at(6, 0x8E).steppings(0xA, 0xA).named("-8##9U").is(kSkylake, "Coffee Lake"),
    at(6, 0x8E).steppings(0xB, 0xB).is(kSkylake, "Whiskey Lake"),
    at(6, 0x8E).steppings(0xC, 0xF).is(kSkylake, nullptr),
    at(6, 0x8E).steppings(0xC, 0xF).named("-8###U| 4305U| 5405U").is(kSkylake, "Whiskey Lake"),
    at(6, 0x8E).steppings(0xC, 0xF).named("-8###Y|-10###Y").is(kSkylake, "Amber Lake"),
    at(6, 0x8E).steppings(0xC, 0xF).named("-10###U| 5205U| 6405U").is(kSkylake, "Comet Lake"),
    at(6, 0x9E).steppings(0x0, 0x9).is(kSkylake, "Kaby Lake"),   // S, H, X, G
    at(6, 0x9E).steppings(0x9, 0x9).named("-8###G").is(kSkylake, "Kaby Lake-G"),
    at(6, 0x9E).steppings(0x9, 0x9).named("-7740X|-7640X").is(kSkylake, "Kaby Lake-X"),
    at(6, 0x9E).steppings(0xA, 0xF).is(kSkylake, "Coffee Lake"), // including its 9th generation refresh
    at(6, 0xA5).is(kSkylake, "Comet Lake"),                      // S and H
    at(6, 0xA6).is(kSkylake, "Comet Lake"),                      // U, 6 cores

    // The Coves [IFH]
    at(6, 0x66).is(kPalmCove, "Cannon Lake"),
    at(6, 0x6A).is(kSunnyCove, "Ice Lake-SP"),
    at(6, 0x6C).is(kSunnyCove, "Ice Lake-D"),
    at(6, 0x7D, 0x7E).is(kSunnyCove, "Ice Lake"),                 // client
    at(6, 0x9D).is(kSunnyCove, "Spring Hill"),                    // NNP-I
    at(6, 0xA7).is(kCypressCove, "Rocket Lake"),
    at(6, 0x8C).is(kWillowCove, "Tiger Lake"),                    // UP3, UP4
    at(6, 0x8D).is(kWillowCove, "Tiger Lake-H"),
    at(6, 0x8F).is(kGoldenCove, "Sapphire Rapids"),
    at(6, 0xCF).is(kRaptorCove, "Emerald Rapids"),
    at(6, 0xAD).is(kRedwoodCove, "Granite Rapids"),
    at(6, 0xAE).is(kRedwoodCove, "Granite Rapids-D"),
    at(6, 0xD7).is(kRaptorCove, "Bartlett Lake"),                 // 12 performance cores
    at(19, 0x01).is(kPantherCove, "Diamond Rapids"),

    // Hybrid parts: the core type picks the uarch [IFH, 1AH]
    at(6, 0x8A).on(P).is(kSunnyCove, "Lakefield"),
    at(6, 0x8A).on(E).is(kTremont, "Lakefield"),
    at(6, 0x97).on(P).is(kGoldenCove, "Alder Lake-S"),
    at(6, 0x97).on(E).is(kGracemont, "Alder Lake-S"),
    at(6, 0x9A).on(P).is(kGoldenCove, "Alder Lake-P"),
    at(6, 0x9A).on(E).is(kGracemont, "Alder Lake-P"),
    at(6, 0xB7).on(P).is(kRaptorCove, "Raptor Lake-S"),
    at(6, 0xB7).on(E).is(kGracemont, "Raptor Lake-S"),
    at(6, 0xB7).on(P).named("Core(TM) # 2##*E").is(kRaptorCove, "Bartlett Lake"),   // hybrid Bartlett Lake-S [ARK]
    at(6, 0xB7).on(E).named("Core(TM) # 2##*E").is(kGracemont, "Bartlett Lake"),
    at(6, 0xBF).on(P).is(kRaptorCove, "Raptor Lake-S"),
    at(6, 0xBF).on(E).is(kGracemont, "Raptor Lake-S"),
    at(6, 0xBA).on(P).is(kRaptorCove, "Raptor Lake-P"),
    at(6, 0xBA).on(E).is(kGracemont, "Raptor Lake-P"),
    at(6, 0xAA).on(P).is(kRedwoodCove, "Meteor Lake"),
    at(6, 0xAA).on(E).is(kCrestmont, "Meteor Lake"),
    at(6, 0xAC).on(P).is(kRedwoodCove, "Meteor Lake-S"),
    at(6, 0xAC).on(E).is(kCrestmont, "Meteor Lake-S"),
    at(6, 0xB5).on(P).is(kRedwoodCove, "Arrow Lake-U"),          // Meteor Lake's cores: native model 2 [1AH]
    at(6, 0xB5).on(E).is(kCrestmont, "Arrow Lake-U"),
    at(6, 0xC6).on(P).is(kLionCove, "Arrow Lake-S"),
    at(6, 0xC6).on(E).is(kSkymont, "Arrow Lake-S"),
    at(6, 0xC5).on(P).is(kLionCove, "Arrow Lake-H"),
    at(6, 0xC5).on(E).native(0x2).is(kCrestmont, "Arrow Lake-H"), // the low-power island's cores
    at(6, 0xC5).on(E).native(0x3).is(kSkymont, "Arrow Lake-H"),
    at(6, 0xBD).on(P).is(kLionCove, "Lunar Lake"),
    at(6, 0xBD).on(E).is(kSkymont, "Lunar Lake"),
    at(6, 0xCC).on(P).is(kCougarCove, "Panther Lake"),
    at(6, 0xCC).on(E).is(kDarkmont, "Panther Lake"),
    at(6, 0xE5).on(P).is(kCougarCove, "Panther Lake-R"),
    at(6, 0xE5).on(E).is(kDarkmont, "Panther Lake-R"),
    at(6, 0xD5).on(P).is(kCougarCove, "Wildcat Lake"),
    at(6, 0xD5).on(E).is(kDarkmont, "Wildcat Lake"),
    at(18, 0x01).on(P).is(kCoyoteCove, "Nova Lake-S"),
    at(18, 0x01).on(E).is(kArcticWolf, "Nova Lake-S"),
    at(18, 0x03).on(P).is(kCoyoteCove, "Nova Lake"),
    at(18, 0x03).on(E).is(kArcticWolf, "Nova Lake"),

    // Atom and the E-core-only parts [IFH, ARK]
    at(6, 0x1C).steppings(0x0, 0x9).is(kBonnell, nullptr),
    at(6, 0x1C).steppings(0x0, 0x9).named("Atom(TM) CPU Z5##").is(kBonnell, "Silverthorne"),
    at(6, 0x1C).steppings(0x0, 0x9).named("Atom(TM) CPU N2##|Atom(TM) CPU  2##|Atom(TM) CPU  3##").is(kBonnell, "Diamondville"),
    at(6, 0x1C).steppings(0xA, 0xF).is(kBonnell, "Pineview"),
    at(6, 0x26).is(kBonnell, nullptr),
    at(6, 0x26).named("Atom(TM) CPU Z6##").is(kBonnell, "Lincroft"),
    at(6, 0x26).named("Atom(TM) CPU E6##").is(kBonnell, "Tunnel Creek"),
    at(6, 0x27).is(kSaltwell, "Penwell"),
    at(6, 0x35).is(kSaltwell, "Cloverview"),
    at(6, 0x36).is(kSaltwell, nullptr),
    at(6, 0x36).named("Atom(TM) CPU D2###|Atom(TM) CPU N2###").is(kSaltwell, "Cedarview"),
    at(6, 0x36).named("Atom(TM) CPU S12##").is(kSaltwell, "Centerton"),
    at(6, 0x37).is(kSilvermont, "Bay Trail"),
    at(6, 0x4A).is(kSilvermont, "Merrifield"),
    at(6, 0x4D).is(kSilvermont, nullptr),
    at(6, 0x4D).named("Atom(TM) CPU  C2##0").is(kSilvermont, "Avoton"),
    at(6, 0x4D).named("Atom(TM) CPU  C2##8").is(kSilvermont, "Rangeley"),
    at(6, 0x5A).is(kSilvermont, "Moorefield"),                    // Anniedale SoC
    at(6, 0x5D).is(kSilvermont, "SoFIA"),                         // Atom x3
    at(6, 0x4C).is(kAirmont, nullptr),
    at(6, 0x4C).named("Atom(TM) x#-Z8###|Atom(TM) CPU  Z8###").is(kAirmont, "Cherry Trail"),
    at(6, 0x4C).named("CPU  N3###|CPU  J3###|Pentium(R) CPU  N3###|Pentium(R) CPU  J3###").is(kAirmont, "Braswell"),
    at(6, 0x75).is(kAirmont, nullptr),                            // Lightning Mountain, and others' SoCs
    at(6, 0x5C).is(kGoldmont, "Apollo Lake"),
    at(6, 0x5F).is(kGoldmont, "Denverton"),
    at(6, 0x7A).is(kGoldmontPlus, "Gemini Lake"),
    at(6, 0x86).is(kTremont, nullptr),                            // Jacobsville, Snow Ridge
    at(6, 0x96).is(kTremont, "Elkhart Lake"),
    at(6, 0x9C).is(kTremont, "Jasper Lake"),
    at(6, 0xBE).is(kGracemont, "Alder Lake-N"),
    at(6, 0xBE).named("Core(TM) 3 N3##|Intel(R) N150|Intel(R) N250").is(kGracemont, "Twin Lake"),
    at(6, 0xAF).is(kCrestmont, "Sierra Forest"),
    at(6, 0xB6).is(kCrestmont, "Grand Ridge"),
    at(6, 0xDD).is(kDarkmont, "Clearwater Forest"),
    at(6, 0x57).is(kKnightsLanding, "Knights Landing"),
    at(6, 0x85).is(kKnightsLanding, "Knights Mill"),

    // Family 15: NetBurst [AP485, IFH, SU]
    at(15, 0x0, 0x1).is(kNetBurst, "Willamette"),
    at(15, 0x0, 0x1).named("Xeon").is(kNetBurst, "Foster"),
    at(15, 0x2).l3(0, 0).is(kNetBurst, "Northwood"),
    at(15, 0x2).l3(0, 0).named("Xeon").is(kNetBurst, "Prestonia"),
    at(15, 0x2).l3(1, kMore).is(kNetBurst, "Gallatin"),           // Xeon MP, Pentium 4 Extreme Edition
    at(15, 0x3).is(kNetBurst, "Prescott"),
    at(15, 0x3).named("Xeon").is(kNetBurst, "Nocona"),
    at(15, 0x4).core_count(1, 1).l2(0, 1024).is(kNetBurst, "Prescott"),
    at(15, 0x4).core_count(1, 1).l2(1025, kMore).is(kNetBurst, "Prescott-2M"),
    at(15, 0x4).core_count(2, 2).is(kNetBurst, "Smithfield"),     // Pentium D 800
    at(15, 0x4).core_count(1, 1).l2(0, 1024).l3(0, 0).named("Xeon(TM) CPU").is(kNetBurst, "Nocona"),
    at(15, 0x4).core_count(1, 1).l2(0, 1024).l3(0, 0).named("Xeon(TM) MP").is(kNetBurst, "Cranford"),
    at(15, 0x4).core_count(1, 1).l2(1025, kMore).l3(0, 0).named("Xeon").is(kNetBurst, "Irwindale"),
    at(15, 0x4).core_count(1, 1).l3(1, kMore).named("Xeon").is(kNetBurst, "Potomac"),
    at(15, 0x4).core_count(2, 2).named("Xeon").is(kNetBurst, "Paxville"),
    at(15, 0x6).l3(0, 0).core_count(1, 1).is(kNetBurst, "Cedar Mill"),
    at(15, 0x6).l3(0, 0).core_count(2, 2).is(kNetBurst, "Presler"),   // Pentium D 900
    at(15, 0x6).l3(0, 0).named("Xeon").is(kNetBurst, "Dempsey"),
    at(15, 0x6).l3(1, kMore).is(kNetBurst, "Tulsa"),
};
// clang-format on

}  // namespace

const VendorTable kIntelNames = {"Intel", {"GenuineIntel"}, kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace cpuprobe::decode::names
