// AMD's processors, and Hygon's built on AMD's Zen.
//
// Sources, cited per row by key:
//   [PRA]   AMD, "AMD Processor Recognition" application note: families
//           4-6, the K5, K6 and K7 models and their L2 sizes.
//   [RG]    AMD's revision guides for families 0Fh to 16h: the CPUID
//           signature of each silicon revision and the package it comes in.
//   [PPR]   AMD's Processor Programming References for families 17h, 19h
//           and 1Ah: models, and 0x80000026 EBX[31:28] CoreType (0 the
//           package's performance cores, 1 its efficiency cores).
//   [LNX]   Linux, arch/x86/kernel/cpu/amd.c: which family 17h-1Ah models
//           are Zen, Zen 2, ... Zen 6.
//   [AMD]   AMD's product pages: the code name of each product, by the
//           model number its brand string carries.
//   [DB]    AMD Geode LX processors data book.
//   [CF]    google/cpu_features, whose Hygon models Hygon contributed.
//
// Where one die is sold under several code names (Zeppelin as Summit
// Ridge, Whitehaven and Naples), the brand decides; a brand the rows do not
// know leaves the codename empty.
#include "decode/names/name_table.h"
#include "decode/names/uarch_names.h"

namespace cpuprobe::decode::names {
namespace {

constexpr CoreKind P = CoreKind::amd_performance, E = CoreKind::amd_efficiency;

// clang-format off
// A row's columns, left to right (name_table.h has the builders):
//   at(family, model)          family and model of leaf 1 as displayed (extended
//   at(family, first, last)    fields added), in hex as AMD writes them: family
//                              1Ah is at(0x1A, ...); a range holds both ends
//   .steppings(first, last)    only these steppings; every one unless given
// then what else decides, anything unless given:
//   .l2(lo, hi)                KiB of one L2 (kMore: no end)
//   .core_count(lo, hi)        enabled cores in the package
//   .on(P), .on(E)             the core's 0x80000026 EBX[31:28] CoreType:
//                              P performance (0), E efficiency (1)
//   .named("...")              a brand pattern (brand_pattern.h); the row refines
//                              the rows without one that it meets
// and what the row gives:
//   .is(uarch, codename)       uarch_names.h's uarch and the codename; nullptr: unknown
//   // [keys] note             its sources (above) and what the row is
constexpr NameRow kAmd[] = {
    // Family 4: the Am486 line with CPUID [PRA]
    at(0x4, 0x3).is(kAm486, "Am486DX2"),                                // [PRA]
    at(0x4, 0x7).is(kAm486, "Am486DX2-WB"),                             // [PRA]
    at(0x4, 0x8).is(kAm486, "Am486DX4"),                                // [PRA]
    at(0x4, 0x9).is(kAm486, "Am486DX4-WB"),                             // [PRA]
    at(0x4, 0xE).is(kAm486, "Am5x86-WT"),                               // [PRA]
    at(0x4, 0xF).is(kAm486, "Am5x86-WB"),                               // [PRA]

    // Family 5 [PRA]
    at(0x5, 0x0).is(kK5, "SSA/5"),                                      // [PRA]
    at(0x5, 0x1, 0x3).is(kK5, "5k86"),                                  // [PRA]
    at(0x5, 0x6).is(kK6, "K6"),                                         // [PRA]
    at(0x5, 0x7).is(kK6, "Little Foot"),                                // [PRA]
    at(0x5, 0x8).steppings(0x0, 0xB).is(kK6, "Chomper"),                // [PRA] K6-2
    at(0x5, 0x8).steppings(0xC, 0xF).is(kK6, "Chomper Extended"),       // [PRA] K6-2, CXT core
    at(0x5, 0x9).is(kK6, "Sharptooth"),                                 // [PRA] K6-III
    at(0x5, 0xD).is(kK6, nullptr),                                      // [PRA] K6-2+ and K6-III+, 180 nm
    at(0x5, 0xA).is(kGeodeGx, "Geode LX"),                              // [DB] the Geode GX core, improved

    // Family 6: K7 [PRA]; the L2 size tells the dies that share a model
    at(0x6, 0x1).is(kK7, "Argon"),                                      // [PRA]
    at(0x6, 0x2).is(kK7, "Pluto"),                                      // [PRA] K75; Orion is its faster grade
    at(0x6, 0x3).is(kK7, "Spitfire"),                                   // [PRA]
    at(0x6, 0x4).is(kK7, "Thunderbird"),                                // [PRA]
    at(0x6, 0x6).is(kK7, "Palomino"),                                   // [PRA]
    at(0x6, 0x7).is(kK7, "Morgan"),                                     // [PRA]
    at(0x6, 0x8).l2(0, 64).is(kK7, "Applebred"),                        // [PRA] Duron
    at(0x6, 0x8).l2(65, kMore).is(kK7, "Thoroughbred"),                 // [PRA]
    at(0x6, 0xA).l2(0, 256).is(kK7, "Thorton"),                         // [PRA]
    at(0x6, 0xA).l2(257, kMore).is(kK7, "Barton"),                      // [PRA]

    // Family 0Fh: K8 [RG]. The model is the die and package:
    // SH (1 MB L2), CH and DH (512 KB, 256 KB), JH and BH (dual core).
    at(0xF, 0x04).is(kK8, "ClawHammer"),                                // [RG] SH7, Socket 754
    at(0xF, 0x05).is(kK8, "SledgeHammer"),                              // [RG] SH7, Socket 940
    at(0xF, 0x07).is(kK8, "ClawHammer"),                                // [RG] SH7, Socket 939
    at(0xF, 0x08).is(kK8, "Newcastle"),                                 // [RG] CH7, Socket 754
    at(0xF, 0x0B).is(kK8, "Newcastle"),                                 // [RG] CH7, Socket 939
    at(0xF, 0x0C, 0x0F).is(kK8, nullptr),                               // [RG] DH7
    at(0xF, 0x0C, 0x0F).named("Athlon(tm) 64").is(kK8, "Newcastle"),    // [AMD]
    at(0xF, 0x0C, 0x0F).named("^Mobile AMD Sempron").is(kK8, "Dublin"), // [AMD]
    at(0xF, 0x0C, 0x0F).named("^AMD Sempron").is(kK8, "Paris"),         // [AMD]
    at(0xF, 0x10, 0x1F).is(kK8, nullptr),                               // [RG] revision D, 90 nm
    at(0xF, 0x10, 0x1F).named("Athlon(tm) 64").is(kK8, "Winchester"),   // [AMD]
    at(0xF, 0x10, 0x1F).named("^AMD Sempron").is(kK8, "Palermo"),       // [AMD]
    at(0xF, 0x20, 0x21).is(kK8, nullptr),                               // [RG] JH-E, 940: dual-core Opteron
    at(0xF, 0x20, 0x21).named("Opteron(tm) Processor 8##").is(kK8, "Egypt"), // [AMD]
    at(0xF, 0x20, 0x21).named("Opteron(tm) Processor 2##").is(kK8, "Italy"), // [AMD]
    at(0xF, 0x23).is(kK8, nullptr),                                     // [RG] JH-E, Socket 939
    at(0xF, 0x23).named("Athlon(tm) 64").is(kK8, "Toledo"),             // [AMD]
    at(0xF, 0x23).named("Opteron").is(kK8, "Denmark"),                  // [AMD]
    at(0xF, 0x24).is(kK8, nullptr),                                     // [RG] SH-E, Socket 754
    at(0xF, 0x24).named("Turion").is(kK8, "Lancaster"),                 // [AMD]
    at(0xF, 0x24).named("Athlon(tm) 64").is(kK8, "Newark"),             // [AMD]
    at(0xF, 0x25).is(kK8, nullptr),                                     // [RG] SH-E, Socket 940
    at(0xF, 0x25).named("Opteron(tm) Processor 8##").is(kK8, "Athens"), // [AMD]
    at(0xF, 0x25).named("Opteron(tm) Processor 2##").is(kK8, "Troy"),   // [AMD]
    at(0xF, 0x25).named("Opteron(tm) Processor 1##").is(kK8, "Venus"),  // [AMD]
    at(0xF, 0x27).is(kK8, nullptr),                                     // [RG] SH-E, Socket 939
    at(0xF, 0x27).named("Athlon(tm) 64").is(kK8, "San Diego"),          // [AMD]
    at(0xF, 0x27).named("Opteron").is(kK8, "Venus"),                    // [AMD]
    at(0xF, 0x2B).is(kK8, "Manchester"),                                // [RG] BH-E
    at(0xF, 0x2C, 0x2F).is(kK8, nullptr),                               // [RG] DH-E
    at(0xF, 0x2C, 0x2F).named("Athlon(tm) 64 Processor").is(kK8, "Venice"), // [AMD]
    at(0xF, 0x2C, 0x2F).named("^Mobile AMD Sempron").is(kK8, "Albany"), // [AMD]
    at(0xF, 0x2C, 0x2F).named("^AMD Sempron").is(kK8, "Palermo"),       // [AMD]
    at(0xF, 0x41).is(kK8, "Santa Rosa"),                                // [RG] JH-F, Socket F
    at(0xF, 0x43).is(kK8, nullptr),                                     // [RG] JH-F, AM2
    at(0xF, 0x43).named("Athlon(tm) 64").is(kK8, "Windsor"),            // [AMD]
    at(0xF, 0x43).named("Opteron").is(kK8, "Santa Ana"),                // [AMD]
    at(0xF, 0x48).is(kK8, "Taylor"),                                    // [RG] JH-F, S1: Turion 64 X2
    at(0xF, 0x4B).is(kK8, "Windsor"),                                   // [RG] BH-F, AM2
    at(0xF, 0x4C).is(kK8, "Keene"),                                     // [RG] DH-F, S1
    at(0xF, 0x4F, 0x5F).l2(0, 256).is(kK8, "Manila"),                   // [RG] DH-F, AM2: Sempron
    at(0xF, 0x4F, 0x5F).l2(257, kMore).is(kK8, "Orleans"),              // [RG] DH-F, AM2: Athlon 64
    at(0xF, 0x68).is(kK8, "Tyler"),                                     // [RG] BH-G, S1
    at(0xF, 0x6B).is(kK8, "Brisbane"),                                  // [RG] BH-G, AM2
    at(0xF, 0x7C).is(kK8, nullptr),                                     // [RG] DH-G, S1 and ASB1
    at(0xF, 0x7C).named("^Mobile AMD Sempron").is(kK8, "Sherman"),      // [AMD]
    at(0xF, 0x7F).is(kK8, nullptr),                                     // [RG] DH-G, AM2
    at(0xF, 0x7F).named("Athlon").is(kK8, "Lima"),                      // [AMD]
    at(0xF, 0x7F).named("Sempron").is(kK8, "Sparta"),                   // [AMD]

    // Family 10h: K10 [RG]. A die comes with some cores disabled: the
    // count of enabled ones tells the product line, the brand the server parts.
    at(0x10, 0x02).core_count(4, 4).is(kK10, "Agena"),                  // [RG]
    at(0x10, 0x02).core_count(3, 3).is(kK10, "Toliman"),                // [RG]
    at(0x10, 0x02).core_count(1, 2).is(kK10, "Kuma"),                   // [RG]
    at(0x10, 0x02).named("Opteron(tm) Processor 23##|Opteron(tm) Processor 83##").is(kK10, "Barcelona"), // [AMD]
    at(0x10, 0x02).named("Opteron(tm) Processor 13##").is(kK10, "Budapest"), // [AMD]
    at(0x10, 0x04).core_count(4, 4).is(kK10, "Deneb"),                  // [RG]
    at(0x10, 0x04).core_count(3, 3).is(kK10, "Heka"),                   // [RG]
    at(0x10, 0x04).core_count(1, 2).is(kK10, "Callisto"),               // [RG]
    at(0x10, 0x04).named("Opteron(tm) Processor 23##|Opteron(tm) Processor 83##").is(kK10, "Shanghai"), // [AMD]
    at(0x10, 0x04).named("Opteron(tm) Processor 13##").is(kK10, "Suzuka"), // [AMD]
    at(0x10, 0x05).core_count(4, 4).is(kK10, "Propus"),                 // [RG]
    at(0x10, 0x05).core_count(3, 3).is(kK10, "Rana"),                   // [RG]
    at(0x10, 0x05).core_count(1, 2).is(kK10, nullptr),                  // [RG]
    at(0x10, 0x05).named("Phenom(tm) II N9##|Phenom(tm) II P9##|Phenom(tm) II X9##").is(kK10, "Champlain"), // [AMD]
    at(0x10, 0x06).core_count(2, 2).is(kK10, "Regor"),                  // [RG]
    at(0x10, 0x06).core_count(1, 1).is(kK10, "Sargas"),                 // [RG]
    at(0x10, 0x06).is(kK10, "Champlain").named(                         // [AMD]
        "Athlon(tm) II P###|Athlon(tm) II N###|Turion(tm) II P###|Turion(tm) II N###|Phenom(tm) II P###"
        "|Phenom(tm) II N###|V1##"),
    at(0x10, 0x06).is(kK10, "Caspian").named(                           // [AMD]
        "Athlon(tm) II Dual-Core M###|Athlon(tm) II M###|Turion(tm) II Dual-Core Mobile M|Turion(tm) II Ultra"),
    at(0x10, 0x06).named("Athlon(tm) II Neo|Turion(tm) II Neo").is(kK10, "Geneva"), // [AMD]
    at(0x10, 0x08).is(kK10, nullptr),                                   // [RG]
    at(0x10, 0x08).named("Opteron(tm) Processor 24##|Opteron(tm) Processor 84##").is(kK10, "Istanbul"), // [AMD]
    at(0x10, 0x08).named("Opteron(tm) Processor 41##").is(kK10, "Lisbon"), // [AMD]
    at(0x10, 0x09).is(kK10, "Magny-Cours"),                             // [RG]
    at(0x10, 0x0A).core_count(6, 6).is(kK10, "Thuban"),                 // [RG]
    at(0x10, 0x0A).core_count(1, 4).is(kK10, "Zosma"),                  // [RG]

    // Families 11h and 12h: a K8 core in Griffin, K10 cores in Llano [RG]
    at(0x11, 0x03).is(kK8, "Griffin"),                                  // [RG]
    at(0x12, 0x01).is(kK10, "Llano"),                                   // [RG]

    // Family 14h: Bobcat [RG]
    at(0x14, 0x00, 0x02).is(kBobcat, nullptr),                          // [RG]
    at(0x14, 0x00, 0x02).named("AMD C-##").is(kBobcat, "Ontario"),      // [AMD]
    at(0x14, 0x00, 0x02).named("AMD E-###|AMD E1-1###|AMD E2-1###|AMD G-T48|AMD G-T56").is(kBobcat, "Zacate"), // [AMD]
    at(0x14, 0x00, 0x02).named("AMD Z-0#").is(kBobcat, "Desna"),        // [AMD]

    // Family 15h: the Bulldozer family [RG]
    at(0x15, 0x00, 0x01).is(kBulldozer, nullptr),                       // [RG]
    at(0x15, 0x00, 0x01).named("FX(tm)-").is(kBulldozer, "Zambezi"),    // [AMD]
    at(0x15, 0x00, 0x01).is(kBulldozer, "Interlagos").named(            // [AMD]
        "Opteron(TM) Processor 62##|Opteron(tm) Processor 62##"),
    at(0x15, 0x00, 0x01).is(kBulldozer, "Valencia").named(              // [AMD]
        "Opteron(TM) Processor 42##|Opteron(tm) Processor 42##"),
    at(0x15, 0x00, 0x01).is(kBulldozer, "Zurich").named(                // [AMD]
        "Opteron(TM) Processor 32##|Opteron(tm) Processor 32##"),
    at(0x15, 0x02).is(kPiledriver, nullptr),                            // [RG]
    at(0x15, 0x02).named("FX(tm)-").is(kPiledriver, "Vishera"),         // [AMD]
    at(0x15, 0x02).named("Opteron(tm) Processor 63##|Opteron(TM) Processor 63##").is(kPiledriver, "Abu Dhabi"), // [AMD]
    at(0x15, 0x02).named("Opteron(tm) Processor 43##|Opteron(TM) Processor 43##").is(kPiledriver, "Seoul"), // [AMD]
    at(0x15, 0x02).named("Opteron(tm) Processor 33##|Opteron(TM) Processor 33##").is(kPiledriver, "Delhi"), // [AMD]
    at(0x15, 0x10).is(kPiledriver, "Trinity"),                          // [RG]
    at(0x15, 0x13).is(kPiledriver, "Richland"),                         // [RG]
    at(0x15, 0x30).is(kSteamroller, "Kaveri"),                          // [RG]
    at(0x15, 0x30).named("AMD RX-").is(kSteamroller, "Bald Eagle"),     // [AMD]
    at(0x15, 0x30).named("Opteron(tm) X1").is(kSteamroller, "Berlin"),  // [AMD]
    at(0x15, 0x38).is(kSteamroller, "Godavari"),                        // [RG]
    at(0x15, 0x60).is(kExcavator, "Carrizo"),                           // [RG]
    at(0x15, 0x60).named("Opteron(tm) X3").is(kExcavator, "Toronto"),   // [AMD]
    at(0x15, 0x60).named("AMD RX-").is(kExcavator, "Merlin Falcon"),    // [AMD]
    at(0x15, 0x65).is(kExcavator, "Bristol Ridge"),                     // [RG]
    at(0x15, 0x70).is(kExcavator, "Stoney Ridge"),                      // [RG]

    // Family 16h: Jaguar, and Puma from model 30h [RG]
    at(0x16, 0x00).is(kJaguar, "Kabini"),                               // [RG]
    at(0x16, 0x00).named("Opteron(tm) X").is(kJaguar, "Kyoto"),         // [AMD]
    at(0x16, 0x00).named("AMD A4-1###|AMD A6-1###|AMD E1-1###").is(kJaguar, "Temash"), // [AMD]
    at(0x16, 0x26).is(kJaguar, nullptr),                                // [RG] consoles' APU, sold as boards
    at(0x16, 0x30).is(kPuma, "Beema"),                                  // [RG]
    at(0x16, 0x30).named("Micro-").is(kPuma, "Mullins"),                // [AMD]
    at(0x16, 0x30).named("AMD GX-").is(kPuma, "Steppe Eagle"),          // [AMD]

    // Family 17h [PPR, LNX]
    at(0x17, 0x00, 0x07).is(kZen, nullptr),                             // [PPR, LNX] Zeppelin
    at(0x17, 0x00, 0x07).named("EPYC").is(kZen, "Naples"),              // [AMD]
    at(0x17, 0x00, 0x07).named("Threadripper").is(kZen, "Whitehaven"),  // [AMD]
    at(0x17, 0x00, 0x07).named("Ryzen # 1###|Ryzen # PRO 1###").is(kZen, "Summit Ridge"), // [AMD]
    at(0x17, 0x08, 0x0F).is(kZenPlus, nullptr),                         // [PPR, LNX]
    at(0x17, 0x08, 0x0F).named("Threadripper").is(kZenPlus, "Colfax"),  // [AMD]
    at(0x17, 0x08, 0x0F).named("Ryzen # 2###|Ryzen # PRO 2###").is(kZenPlus, "Pinnacle Ridge"), // [AMD]
    at(0x17, 0x10, 0x17).is(kZen, "Raven Ridge"),                       // [PPR, LNX]
    at(0x17, 0x18, 0x1F).is(kZenPlus, "Picasso"),                       // [PPR, LNX]
    at(0x17, 0x20, 0x2F).is(kZen, "Dali"),                              // [PPR, LNX] Raven 2
    at(0x17, 0x30, 0x3F).is(kZen2, nullptr),                            // [PPR, LNX]
    at(0x17, 0x30, 0x3F).named("EPYC").is(kZen2, "Rome"),               // [AMD]
    at(0x17, 0x30, 0x3F).named("Threadripper").is(kZen2, "Castle Peak"), // [AMD]
    at(0x17, 0x40, 0x4F).is(kZen2, nullptr),                            // [PPR, LNX] a console's APU, as a desktop kit
    at(0x17, 0x50, 0x5F).is(kZen, nullptr),                             // [PPR, LNX] a console's APU
    at(0x17, 0x60, 0x67).is(kZen2, "Renoir"),                           // [PPR, LNX]
    at(0x17, 0x68, 0x6F).is(kZen2, "Lucienne"),                         // [PPR, LNX]
    at(0x17, 0x70, 0x7F).is(kZen2, "Matisse"),                          // [PPR, LNX]
    at(0x17, 0x80, 0x8F).is(kZen2, nullptr),                            // [PPR, LNX] a console's APU, as a desktop kit
    at(0x17, 0x90, 0x91).is(kZen2, "Van Gogh"),                         // [PPR, LNX]
    at(0x17, 0xA0, 0xAF).is(kZen2, "Mendocino"),                        // [PPR, LNX]

    // Family 19h [PPR, LNX]
    at(0x19, 0x00, 0x0F).is(kZen3, nullptr),                            // [PPR, LNX]
    at(0x19, 0x00, 0x0F).named("EPYC").is(kZen3, "Milan"),              // [AMD]
    at(0x19, 0x00, 0x0F).named("Threadripper").is(kZen3, "Chagall"),    // [AMD]
    at(0x19, 0x10, 0x1F).is(kZen4, nullptr),                            // [PPR, LNX]
    at(0x19, 0x10, 0x1F).named("EPYC").is(kZen4, "Genoa"),              // [AMD]
    at(0x19, 0x10, 0x1F).named("Threadripper").is(kZen4, "Storm Peak"), // [AMD]
    at(0x19, 0x20, 0x2F).is(kZen3, "Vermeer"),                          // [PPR, LNX]
    at(0x19, 0x30, 0x3F).is(kZen3, nullptr),                            // [PPR, LNX]
    at(0x19, 0x40, 0x4F).is(kZen3Plus, "Rembrandt"),                    // [PPR, LNX]
    at(0x19, 0x50, 0x5F).is(kZen3, "Cezanne"),                          // [PPR, LNX]
    at(0x19, 0x50, 0x5F).named("Ryzen # 5#25U|Ryzen # 7#30U").is(kZen3, "Barcelo"), // [AMD]
    at(0x19, 0x60, 0x6F).is(kZen4, "Raphael"),                          // [PPR, LNX]
    at(0x19, 0x60, 0x6F).named("Ryzen 9 7#45HX|Ryzen 7 7#45HX|Ryzen 5 7#45HX").is(kZen4, "Dragon Range"), // [AMD]
    at(0x19, 0x70, 0x77).is(kZen4, "Phoenix"),                          // [PPR, LNX]
    at(0x19, 0x70, 0x77).named("Ryzen # 8#4#H|Ryzen # 8#4#U|Ryzen # PRO 8#4#").is(kZen4, "Hawk Point"), // [AMD]
    at(0x19, 0x78, 0x7F).is(nullptr, "Phoenix 2"),                      // [PPR] Zen 4 and Zen 4c, alike to CPUID
    at(0x19, 0xA0, 0xAF).is(kZen4c, nullptr),                           // [PPR, LNX]
    at(0x19, 0xA0, 0xAF).named("EPYC 97").is(kZen4c, "Bergamo"),        // [AMD]
    at(0x19, 0xA0, 0xAF).named("EPYC 8").is(kZen4c, "Siena"),           // [AMD]

    // Family 1Ah [PPR, LNX]
    at(0x1A, 0x00, 0x0F).is(kZen5, nullptr),                            // [PPR, LNX]
    at(0x1A, 0x00, 0x0F).named("EPYC").is(kZen5, "Turin"),              // [AMD]
    at(0x1A, 0x00, 0x0F).named("Threadripper").is(kZen5, "Shimada Peak"), // [AMD]
    at(0x1A, 0x10, 0x1F).is(kZen5c, "Turin Dense"),                     // [PPR, LNX]
    at(0x1A, 0x20, 0x2F).on(P).is(kZen5, "Strix Point"),                // [PPR, LNX]
    at(0x1A, 0x20, 0x2F).on(E).is(kZen5c, "Strix Point"),               // [PPR, LNX]
    at(0x1A, 0x20, 0x2F).on(P).named("Ryzen AI # 4##|Ryzen AI # PRO 4##").is(kZen5, "Gorgon Point"), // [AMD]
    at(0x1A, 0x20, 0x2F).on(E).named("Ryzen AI # 4##|Ryzen AI # PRO 4##").is(kZen5c, "Gorgon Point"), // [AMD]
    at(0x1A, 0x40, 0x4F).is(kZen5, "Granite Ridge"),                    // [PPR, LNX]
    at(0x1A, 0x40, 0x4F).named("Ryzen 9 9#55HX").is(kZen5, "Fire Range"), // [AMD]
    at(0x1A, 0x60, 0x6F).on(P).is(kZen5, "Krackan Point"),              // [PPR, LNX]
    at(0x1A, 0x60, 0x6F).on(E).is(kZen5c, "Krackan Point"),             // [PPR, LNX]
    at(0x1A, 0x60, 0x6F).on(P).named("Ryzen AI # 4##|Ryzen AI # PRO 4##").is(kZen5, "Gorgon Point"), // [AMD]
    at(0x1A, 0x60, 0x6F).on(E).named("Ryzen AI # 4##|Ryzen AI # PRO 4##").is(kZen5c, "Gorgon Point"), // [AMD]
    at(0x1A, 0x70, 0x7F).is(kZen5, "Strix Halo"),                       // [PPR, LNX]
    at(0x1A, 0xD0, 0xD7).is(kZen5, nullptr),                            // [PPR, LNX]
    at(0x1A, 0x50, 0x5F).is(kZen6, nullptr),                            // [PPR, LNX]
    at(0x1A, 0x80, 0xAF).is(kZen6, nullptr),                            // [PPR, LNX]
    at(0x1A, 0xC0, 0xCF).is(kZen6, nullptr),                            // [PPR, LNX]
    at(0x1A, 0xD8, 0xEF).is(kZen6, nullptr),                            // [PPR, LNX]
};

// Hygon: family 18h, AMD's Zen as licensed to Hygon [LNX: hygon.c, CF].
// Columns as kAmd's: at(family, model) in hex (Hygon's family 18h is 0x18),
// .is(uarch, codename), // [keys] note.
constexpr NameRow kHygon[] = {
    at(0x18, 0x00).is(kZen, "Dhyana"),                                  // [LNX, CF]
    at(0x18, 0x01).is(kZen, nullptr),                                   // [CF] a later generation, no name published
};
// clang-format on

}  // namespace

const VendorTable kAmdNames = {"AMD", {"AuthenticAMD", "AMDisbetter!"}, kAmd, sizeof kAmd / sizeof kAmd[0]};
const VendorTable kHygonNames = {"Hygon", {"HygonGenuine"}, kHygon, sizeof kHygon / sizeof kHygon[0]};

}  // namespace cpuprobe::decode::names
