// Centaur's processors: IDT's WinChips, VIA's C3, C7 and Nano, and the
// Zhaoxin parts built on them, which report "CentaurHauls" or "  Shanghai  ".
//
// Sources, cited per row by key:
//   [LNX]   Linux, arch/x86/kernel/cpu/centaur.c (and its history): the
//           WinChip models and the C3 steppings.
//   [VIA]   VIA's C3, C7 and Nano BIOS guides and datasheets, as the cpuid
//           tool's tables (Todd Allen) quote them: core of each model and
//           stepping (Samuel C5A, ..., Esther C5J, Isaiah CNA ... CNR).
//   [ZX]    Zhaoxin's own entries in google/cpu_features and QEMU: models
//           of ZhangJiang, WuDaoKou, LuJiaZui, Yongfeng and Shijidadao.
//
// VIA named the C3 line's cores, and the core is also the die's codename;
// the uarch is the core design they share (Samuel 2, Ezra and Ezra-T keep
// Samuel's pipeline; Nehemiah and Esther are new ones).
#include "decode/names/name_table.h"
#include "decode/names/uarch_names.h"

namespace cpuprobe::decode::names {
namespace {

// clang-format off
// A row's columns, left to right (name_table.h has the builders):
//   at(family, model)          family and model of leaf 1 as displayed (extended
//                              model added: 6/19h, 7/3Bh), in hex
//   .steppings(first, last)    only these steppings; every one unless given
//   .named("...")              only with a brand the pattern fits (brand_pattern.h);
//                              the row refines the rows without one that it meets
//   .is(uarch, codename)       uarch_names.h's uarch and the codename; nullptr: unknown
//   // [keys] note             its sources (above) and what the row is
constexpr NameRow kRows[] = {
    at(0x5, 0x4).is(kWinChipC6, "WinChip C6"),                          // [LNX]
    at(0x5, 0x8).steppings(0x0, 0x6).is(kWinChip2, "WinChip 2"),        // [LNX]
    at(0x5, 0x8).steppings(0x7, 0x9).is(kWinChip2, "WinChip 2A"),       // [LNX]
    at(0x5, 0x8).steppings(0xA, 0xF).is(kWinChip2, "WinChip 2B"),       // [LNX]
    at(0x5, 0x9).is(kWinChip2, "WinChip 3"),                            // [LNX] the WinChip 2 core, larger caches
    at(0x6, 0x6).is(kSamuel, "Samuel"),                                 // [VIA] C5A
    at(0x6, 0x7).steppings(0x0, 0x7).is(kSamuel, "Samuel 2"),           // [VIA] C5B
    at(0x6, 0x7).steppings(0x8, 0xF).is(kSamuel, "Ezra"),               // [VIA] C5C
    at(0x6, 0x8).is(kSamuel, "Ezra-T"),                                 // [VIA] C5N
    at(0x6, 0x9).is(kNehemiah, "Nehemiah"),                             // [VIA] C5XL, and C5P from stepping 8
    at(0x6, 0xA).is(kEsther, "Esther"),                                 // [VIA] C5J
    at(0x6, 0xD).is(kEsther, "Esther"),                                 // [VIA] C5J, model D
    at(0x6, 0xF).is(kIsaiah, "Isaiah"),                                 // [VIA] CNA, CNB, CNC, CNQ, CNR
    at(0x6, 0xF).named("ZHAOXIN").is(kZhangJiang, "ZhangJiang"),        // [ZX] ZX-C, on the CNR die
    at(0x6, 0x19).is(kZhangJiang, "ZhangJiang"),                        // [ZX]
    at(0x6, 0x47).is(kCns, "CHA"),                                      // [VIA] Centaur's CHA, CNS cores; never sold
    at(0x7, 0x0B).is(kWuDaoKou, "WuDaoKou"),                            // [VIA] KX-5000, KH-20000
    at(0x7, 0x1B).is(kWuDaoKou, "WuDaoKou"),                            // [ZX]
    at(0x7, 0x3B).is(kLuJiaZui, "LuJiaZui"),                            // [ZX] KX-6000, KH-30000
    at(0x7, 0x5B).is(kYongfeng, "Yongfeng"),                            // [ZX] KH-40000
    at(0x7, 0x6B).is(kShijidadao, "Shijidadao"),                        // [ZX] KX-7000 (Century Avenue)
};
// clang-format on

}  // namespace

const VendorTable kCentaurNames = {
    "Centaur", {"CentaurHauls", "  Shanghai  ", "VIA VIA VIA "}, kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace cpuprobe::decode::names
