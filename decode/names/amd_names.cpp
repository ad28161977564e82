// AMD's processors, and Hygon's built on AMD's Zen.
//
// Sources, cited per row by key:
//   [PRA]   AMD, "AMD Processor Recognition Application Note" (20734):
//           families 4-6, the K5, K6 and K7 models and their L2 sizes.
//   [RG]    AMD's revision guides: family 0Fh (25759, 33610), 10h (41322),
//           11h (41788), 12h (44739), 14h (47534), 15h (48931, 51603,
//           51810, 55072), 16h (51810, 53072), the CPUID signature of each
//           silicon revision and the package it comes in.
//   [PPR]   AMD's Processor Programming References for families 17h, 19h
//           and 1Ah: models, and 0x80000026 EBX[31:28] CoreType (0 the
//           package's performance cores, 1 its efficiency cores).
//   [LNX]   Linux, arch/x86/kernel/cpu/amd.c: which family 17h-1Ah models
//           are Zen, Zen 2, ... Zen 6.
//   [AMD]   AMD's product pages: the code name of each product, by the
//           model number its brand string carries.
//
// Where one die is sold under several code names (Zeppelin as Summit
// Ridge, Whitehaven and Naples), the brand decides; a brand the rows do not
// know leaves the codename empty.
#include "names/name_table.h"
#include "names/uarch_names.h"

namespace cpuprobe::decode::names {
namespace {

constexpr CoreKind P = CoreKind::amd_performance, E = CoreKind::amd_efficiency;

// clang-format off
constexpr NameRow kAmd[] = {
    // Family 4: the Am486 line with CPUID [PRA]
    at(4, 0x3).is(kAm486, "Am486DX2"),
    at(4, 0x7).is(kAm486, "Am486DX2-WB"),
    at(4, 0x8).is(kAm486, "Am486DX4"),
    at(4, 0x9).is(kAm486, "Am486DX4-WB"),
    at(4, 0xE).is(kAm486, "Am5x86-WT"),
    at(4, 0xF).is(kAm486, "Am5x86-WB"),

    // Family 5 [PRA]
    at(5, 0x0).is(kK5, "SSA/5"),
    at(5, 0x1, 0x3).is(kK5, "5k86"),
    at(5, 0x6).is(kK6, "K6"),
    at(5, 0x7).is(kK6, "Little Foot"),
    at(5, 0x8).steppings(0x0, 0xB).is(kK6, "Chomper"),            // K6-2
    at(5, 0x8).steppings(0xC, 0xF).is(kK6, "Chomper Extended"),   // K6-2, CXT core
    at(5, 0x9).is(kK6, "Sharptooth"),                             // K6-III
    at(5, 0xD).is(kK6, nullptr),                                  // K6-2+ and K6-III+, 180 nm
    at(5, 0xA).is(kGeodeGx, "Geode LX"),                          // the Geode GX core, as AMD's data book says

    // Family 6: K7 [PRA]; the L2 size tells the dies that share a model
    at(6, 0x1).is(kK7, "Argon"),
    at(6, 0x2).is(kK7, "Pluto"),                                  // K75; Orion is its faster grade
    at(6, 0x3).is(kK7, "Spitfire"),
    at(6, 0x4).is(kK7, "Thunderbird"),
    at(6, 0x6).is(kK7, "Palomino"),
    at(6, 0x7).is(kK7, "Morgan"),
    at(6, 0x8).l2(0, 64).is(kK7, "Applebred"),                    // Duron
    at(6, 0x8).l2(65, kMore).is(kK7, "Thoroughbred"),
    at(6, 0xA).l2(0, 256).is(kK7, "Thorton"),
    at(6, 0xA).l2(257, kMore).is(kK7, "Barton"),

    // Family 0Fh: K8 [RG 25759, 33610]. The model is the die and package:
    // SH (1 MB L2), CH and DH (512 KB, 256 KB), JH and BH (dual core).
    at(15, 0x04).is(kK8, "ClawHammer"),                           // SH7, Socket 754
    at(15, 0x05).is(kK8, "SledgeHammer"),                         // SH7, Socket 940
    at(15, 0x07).is(kK8, "ClawHammer"),                           // SH7, Socket 939
    at(15, 0x08).is(kK8, "Newcastle"),                            // CH7, Socket 754
    at(15, 0x0B).is(kK8, "Newcastle"),                            // CH7, Socket 939
    at(15, 0x0C, 0x0F).is(kK8, nullptr),                          // DH7
    at(15, 0x0C, 0x0F).named("Athlon(tm) 64").is(kK8, "Newcastle"),
    at(15, 0x0C, 0x0F).named("^Mobile AMD Sempron").is(kK8, "Dublin"),
    at(15, 0x0C, 0x0F).named("^AMD Sempron").is(kK8, "Paris"),
    at(15, 0x10, 0x1F).is(kK8, nullptr),                          // revision D, 90 nm
    at(15, 0x10, 0x1F).named("Athlon(tm) 64").is(kK8, "Winchester"),
    at(15, 0x10, 0x1F).named("^AMD Sempron").is(kK8, "Palermo"),
    at(15, 0x20, 0x21).is(kK8, nullptr),                          // JH-E, Socket 940: dual-core Opteron
    at(15, 0x20, 0x21).named("Opteron(tm) Processor 8##").is(kK8, "Egypt"),
    at(15, 0x20, 0x21).named("Opteron(tm) Processor 2##").is(kK8, "Italy"),
    at(15, 0x23).is(kK8, nullptr),                                // JH-E, Socket 939
    at(15, 0x23).named("Athlon(tm) 64").is(kK8, "Toledo"),
    at(15, 0x23).named("Opteron").is(kK8, "Denmark"),
    at(15, 0x24).is(kK8, nullptr),                                // SH-E, Socket 754
    at(15, 0x24).named("Turion").is(kK8, "Lancaster"),
    at(15, 0x24).named("Athlon(tm) 64").is(kK8, "Newark"),
    at(15, 0x25).is(kK8, nullptr),                                // SH-E, Socket 940
    at(15, 0x25).named("Opteron(tm) Processor 8##").is(kK8, "Athens"),
    at(15, 0x25).named("Opteron(tm) Processor 2##").is(kK8, "Troy"),
    at(15, 0x25).named("Opteron(tm) Processor 1##").is(kK8, "Venus"),
    at(15, 0x27).is(kK8, nullptr),                                // SH-E, Socket 939
    at(15, 0x27).named("Athlon(tm) 64").is(kK8, "San Diego"),
    at(15, 0x27).named("Opteron").is(kK8, "Venus"),
    at(15, 0x2B).is(kK8, "Manchester"),                           // BH-E
    at(15, 0x2C, 0x2F).is(kK8, nullptr),                          // DH-E
    at(15, 0x2C, 0x2F).named("Athlon(tm) 64 Processor").is(kK8, "Venice"),
    at(15, 0x2C, 0x2F).named("^Mobile AMD Sempron").is(kK8, "Albany"),
    at(15, 0x2C, 0x2F).named("^AMD Sempron").is(kK8, "Palermo"),
    at(15, 0x41).is(kK8, "Santa Rosa"),                           // JH-F, Socket F
    at(15, 0x43).is(kK8, nullptr),                                // JH-F, AM2
    at(15, 0x43).named("Athlon(tm) 64").is(kK8, "Windsor"),
    at(15, 0x43).named("Opteron").is(kK8, "Santa Ana"),
    at(15, 0x48).is(kK8, "Taylor"),                               // JH-F, S1: Turion 64 X2
    at(15, 0x4B).is(kK8, "Windsor"),                              // BH-F, AM2
    at(15, 0x4C).is(kK8, "Keene"),                                // DH-F, S1
    at(15, 0x4F, 0x5F).l2(0, 256).is(kK8, "Manila"),               // DH-F, AM2: Sempron
    at(15, 0x4F, 0x5F).l2(257, kMore).is(kK8, "Orleans"),          // DH-F, AM2: Athlon 64
    at(15, 0x68).is(kK8, "Tyler"),                                // BH-G, S1
    at(15, 0x6B).is(kK8, "Brisbane"),                             // BH-G, AM2
    at(15, 0x7C).is(kK8, nullptr),                                // DH-G, S1 and ASB1
    at(15, 0x7C).named("^Mobile AMD Sempron").is(kK8, "Sherman"),
    at(15, 0x7F).is(kK8, nullptr),                                // DH-G, AM2
    at(15, 0x7F).named("Athlon").is(kK8, "Lima"),
    at(15, 0x7F).named("Sempron").is(kK8, "Sparta"),

    // Family 10h: K10 [RG 41322]. A die comes with some cores disabled: the
    // count of enabled ones tells the product line, the brand the server parts.
    at(16, 0x02).core_count(4, 4).is(kK10, "Agena"),
    at(16, 0x02).core_count(3, 3).is(kK10, "Toliman"),
    at(16, 0x02).core_count(1, 2).is(kK10, "Kuma"),
    at(16, 0x02).named("Opteron(tm) Processor 23##|Opteron(tm) Processor 83##").is(kK10, "Barcelona"),
    at(16, 0x02).named("Opteron(tm) Processor 13##").is(kK10, "Budapest"),
    at(16, 0x04).core_count(4, 4).is(kK10, "Deneb"),
    at(16, 0x04).core_count(3, 3).is(kK10, "Heka"),
    at(16, 0x04).core_count(1, 2).is(kK10, "Callisto"),
    at(16, 0x04).named("Opteron(tm) Processor 23##|Opteron(tm) Processor 83##").is(kK10, "Shanghai"),
    at(16, 0x04).named("Opteron(tm) Processor 13##").is(kK10, "Suzuka"),
    at(16, 0x05).core_count(4, 4).is(kK10, "Propus"),
    at(16, 0x05).core_count(3, 3).is(kK10, "Rana"),
    at(16, 0x05).core_count(1, 2).is(kK10, nullptr),
    at(16, 0x05).named("Phenom(tm) II N9##|Phenom(tm) II P9##|Phenom(tm) II X9##").is(kK10, "Champlain"),
    at(16, 0x06).core_count(2, 2).is(kK10, "Regor"),
    at(16, 0x06).core_count(1, 1).is(kK10, "Sargas"),
    at(16, 0x06).named("Athlon(tm) II P###|Athlon(tm) II N###|Turion(tm) II P###|Turion(tm) II N###|Phenom(tm) II P###|Phenom(tm) II N###|V1##").is(kK10, "Champlain"),
    at(16, 0x06).named("Athlon(tm) II Dual-Core M###|Athlon(tm) II M###|Turion(tm) II Dual-Core Mobile M|Turion(tm) II Ultra").is(kK10, "Caspian"),
    at(16, 0x06).named("Athlon(tm) II Neo|Turion(tm) II Neo").is(kK10, "Geneva"),
    at(16, 0x08).is(kK10, nullptr),
    at(16, 0x08).named("Opteron(tm) Processor 24##|Opteron(tm) Processor 84##").is(kK10, "Istanbul"),
    at(16, 0x08).named("Opteron(tm) Processor 41##").is(kK10, "Lisbon"),
    at(16, 0x09).is(kK10, "Magny-Cours"),
    at(16, 0x0A).core_count(6, 6).is(kK10, "Thuban"),
    at(16, 0x0A).core_count(1, 4).is(kK10, "Zosma"),

    // Families 11h and 12h: a K8 core in Griffin, K10 cores in Llano [RG 41788, 44739]
    at(17, 0x03).is(kK8, "Griffin"),
    at(18, 0x01).is(kK10, "Llano"),

    // Family 14h: Bobcat [RG 47534]
    at(20, 0x00, 0x02).is(kBobcat, nullptr),
    at(20, 0x00, 0x02).named("AMD C-##").is(kBobcat, "Ontario"),
    at(20, 0x00, 0x02).named("AMD E-###|AMD E1-1###|AMD E2-1###|AMD G-T48|AMD G-T56").is(kBobcat, "Zacate"),
    at(20, 0x00, 0x02).named("AMD Z-0#").is(kBobcat, "Desna"),

    // Family 15h: the Bulldozer family [RG 48931, 51603, 55072]
    at(21, 0x00, 0x01).is(kBulldozer, nullptr),
    at(21, 0x00, 0x01).named("FX(tm)-").is(kBulldozer, "Zambezi"),
    at(21, 0x00, 0x01).named("Opteron(TM) Processor 62##|Opteron(tm) Processor 62##").is(kBulldozer, "Interlagos"),
    at(21, 0x00, 0x01).named("Opteron(TM) Processor 42##|Opteron(tm) Processor 42##").is(kBulldozer, "Valencia"),
    at(21, 0x00, 0x01).named("Opteron(TM) Processor 32##|Opteron(tm) Processor 32##").is(kBulldozer, "Zurich"),
    at(21, 0x02).is(kPiledriver, nullptr),
    at(21, 0x02).named("FX(tm)-").is(kPiledriver, "Vishera"),
    at(21, 0x02).named("Opteron(tm) Processor 63##|Opteron(TM) Processor 63##").is(kPiledriver, "Abu Dhabi"),
    at(21, 0x02).named("Opteron(tm) Processor 43##|Opteron(TM) Processor 43##").is(kPiledriver, "Seoul"),
    at(21, 0x02).named("Opteron(tm) Processor 33##|Opteron(TM) Processor 33##").is(kPiledriver, "Delhi"),
    at(21, 0x10).is(kPiledriver, "Trinity"),
    at(21, 0x13).is(kPiledriver, "Richland"),
    at(21, 0x30).is(kSteamroller, "Kaveri"),
    at(21, 0x30).named("AMD RX-").is(kSteamroller, "Bald Eagle"),
    at(21, 0x30).named("Opteron(tm) X1").is(kSteamroller, "Berlin"),
    at(21, 0x38).is(kSteamroller, "Godavari"),
    at(21, 0x60).is(kExcavator, "Carrizo"),
    at(21, 0x60).named("Opteron(tm) X3").is(kExcavator, "Toronto"),
    at(21, 0x60).named("AMD RX-").is(kExcavator, "Merlin Falcon"),
    at(21, 0x65).is(kExcavator, "Bristol Ridge"),
    at(21, 0x70).is(kExcavator, "Stoney Ridge"),

    // Family 16h: Jaguar, and Puma from model 30h [RG 51810, 53072]
    at(22, 0x00).is(kJaguar, "Kabini"),
    at(22, 0x00).named("Opteron(tm) X").is(kJaguar, "Kyoto"),
    at(22, 0x00).named("AMD A4-1###|AMD A6-1###|AMD E1-1###").is(kJaguar, "Temash"),
    at(22, 0x26).is(kJaguar, nullptr),                            // the game consoles' APU, sold as boards
    at(22, 0x30).is(kPuma, "Beema"),
    at(22, 0x30).named("Micro-").is(kPuma, "Mullins"),
    at(22, 0x30).named("AMD GX-").is(kPuma, "Steppe Eagle"),

    // Family 17h [PPR, LNX]
    at(23, 0x00, 0x07).is(kZen, nullptr),                         // Zeppelin
    at(23, 0x00, 0x07).named("EPYC").is(kZen, "Naples"),
    at(23, 0x00, 0x07).named("Threadripper").is(kZen, "Whitehaven"),
    at(23, 0x00, 0x07).named("Ryzen # 1###|Ryzen # PRO 1###").is(kZen, "Summit Ridge"),
    at(23, 0x08, 0x0F).is(kZenPlus, nullptr),
    at(23, 0x08, 0x0F).named("Threadripper").is(kZenPlus, "Colfax"),
    at(23, 0x08, 0x0F).named("Ryzen # 2###|Ryzen # PRO 2###").is(kZenPlus, "Pinnacle Ridge"),
    at(23, 0x10, 0x17).is(kZen, "Raven Ridge"),
    at(23, 0x18, 0x1F).is(kZenPlus, "Picasso"),
    at(23, 0x20, 0x2F).is(kZen, "Dali"),                          // Raven 2
    at(23, 0x30, 0x3F).is(kZen2, nullptr),
    at(23, 0x30, 0x3F).named("EPYC").is(kZen2, "Rome"),
    at(23, 0x30, 0x3F).named("Threadripper").is(kZen2, "Castle Peak"),
    at(23, 0x40, 0x4F).is(kZen2, nullptr),                        // a console's APU, as a desktop kit
    at(23, 0x50, 0x5F).is(kZen, nullptr),                         // a console's APU
    at(23, 0x60, 0x67).is(kZen2, "Renoir"),
    at(23, 0x68, 0x6F).is(kZen2, "Lucienne"),
    at(23, 0x70, 0x7F).is(kZen2, "Matisse"),
    at(23, 0x80, 0x8F).is(kZen2, nullptr),                        // a console's APU, as a desktop kit
    at(23, 0x90, 0x91).is(kZen2, "Van Gogh"),
    at(23, 0xA0, 0xAF).is(kZen2, "Mendocino"),

    // Family 19h [PPR, LNX]
    at(25, 0x00, 0x0F).is(kZen3, nullptr),
    at(25, 0x00, 0x0F).named("EPYC").is(kZen3, "Milan"),
    at(25, 0x00, 0x0F).named("Threadripper").is(kZen3, "Chagall"),
    at(25, 0x10, 0x1F).is(kZen4, nullptr),
    at(25, 0x10, 0x1F).named("EPYC").is(kZen4, "Genoa"),
    at(25, 0x10, 0x1F).named("Threadripper").is(kZen4, "Storm Peak"),
    at(25, 0x20, 0x2F).is(kZen3, "Vermeer"),
    at(25, 0x30, 0x3F).is(kZen3, nullptr),
    at(25, 0x40, 0x4F).is(kZen3Plus, "Rembrandt"),
    at(25, 0x50, 0x5F).is(kZen3, "Cezanne"),
    at(25, 0x50, 0x5F).named("Ryzen # 5#25U|Ryzen # 7#30U").is(kZen3, "Barcelo"),
    at(25, 0x60, 0x6F).is(kZen4, "Raphael"),
    at(25, 0x60, 0x6F).named("Ryzen 9 7#45HX|Ryzen 7 7#45HX|Ryzen 5 7#45HX").is(kZen4, "Dragon Range"),
    at(25, 0x70, 0x77).is(kZen4, "Phoenix"),
    at(25, 0x70, 0x77).named("Ryzen # 8#4#H|Ryzen # 8#4#U|Ryzen # PRO 8#4#").is(kZen4, "Hawk Point"),
    at(25, 0x78, 0x7F).is(nullptr, "Phoenix 2"),                 // Zen 4 and Zen 4c cores that CPUID does not tell apart
    at(25, 0xA0, 0xAF).is(kZen4c, nullptr),
    at(25, 0xA0, 0xAF).named("EPYC 97").is(kZen4c, "Bergamo"),
    at(25, 0xA0, 0xAF).named("EPYC 8").is(kZen4c, "Siena"),

    // Family 1Ah [PPR, LNX]
    at(26, 0x00, 0x0F).is(kZen5, nullptr),
    at(26, 0x00, 0x0F).named("EPYC").is(kZen5, "Turin"),
    at(26, 0x00, 0x0F).named("Threadripper").is(kZen5, "Shimada Peak"),
    at(26, 0x10, 0x1F).is(kZen5c, "Turin Dense"),
    at(26, 0x20, 0x2F).on(P).is(kZen5, "Strix Point"),
    at(26, 0x20, 0x2F).on(E).is(kZen5c, "Strix Point"),
    at(26, 0x20, 0x2F).on(P).named("Ryzen AI # 4##|Ryzen AI # PRO 4##").is(kZen5, "Gorgon Point"),
    at(26, 0x20, 0x2F).on(E).named("Ryzen AI # 4##|Ryzen AI # PRO 4##").is(kZen5c, "Gorgon Point"),
    at(26, 0x40, 0x4F).is(kZen5, "Granite Ridge"),
    at(26, 0x40, 0x4F).named("Ryzen 9 9#55HX").is(kZen5, "Fire Range"),
    at(26, 0x60, 0x6F).on(P).is(kZen5, "Krackan Point"),
    at(26, 0x60, 0x6F).on(E).is(kZen5c, "Krackan Point"),
    at(26, 0x60, 0x6F).on(P).named("Ryzen AI # 4##|Ryzen AI # PRO 4##").is(kZen5, "Gorgon Point"),
    at(26, 0x60, 0x6F).on(E).named("Ryzen AI # 4##|Ryzen AI # PRO 4##").is(kZen5c, "Gorgon Point"),
    at(26, 0x70, 0x7F).is(kZen5, "Strix Halo"),
    at(26, 0xD0, 0xD7).is(kZen5, nullptr),
    at(26, 0x50, 0x5F).is(kZen6, nullptr),
    at(26, 0x80, 0xAF).is(kZen6, nullptr),
    at(26, 0xC0, 0xCF).is(kZen6, nullptr),
    at(26, 0xD8, 0xEF).is(kZen6, nullptr),
};

// Hygon: family 18h, Zen as licensed from AMD [LNX hygon.c; google/cpu_features].
constexpr NameRow kHygon[] = {
    at(24, 0x00).is(kZen, "Dhyana"),
    at(24, 0x01).is(kZen, nullptr),
};
// clang-format on

}  // namespace

const VendorTable kAmdNames = {"AMD", {"AuthenticAMD", "AMDisbetter!"}, kAmd, sizeof kAmd / sizeof kAmd[0]};
const VendorTable kHygonNames = {"Hygon", {"HygonGenuine"}, kHygon, sizeof kHygon / sizeof kHygon[0]};

}  // namespace cpuprobe::decode::names
