#include "corpus_disagreements.h"

namespace cpuprobe_test {
namespace {

// Topology.
constexpr const char *kOpteronOcto =
    "16 sections in 8 packages: 0x80000008 NC + 1 = 2 logical processors per package, and the APIC IDs 0-15 pair "
    "up accordingly; the peer counts the whole machine as one package";
constexpr const char *kXeon7020Quad =
    "16 sections in 4 packages: leaf 1 EBX[23:16] reserves 4 logical processor IDs per package and APIC IDs 0-15 "
    "fill 4 packages of 2 cores (leaf 4 reserves 2 core IDs) of 2 threads; the peer counts the whole machine";
constexpr const char *kCranfordDual =
    "4 sections in 2 packages: leaf 1 EBX[23:16] reserves 2 IDs per package, and the APIC IDs are 0, 1 and 6, 7; "
    "the peer counts the whole machine";
constexpr const char *kSaltwellThreads =
    "one section: the Atom Z2460 (Saltwell) is one core with Hyper-Threading; leaf 1 gives HTT and 2 logical "
    "processor IDs, leaf 4 EAX[31:26] + 1 = 1 core ID, so its maximum counts are 1 core, 2 threads, which the "
    "part has; the peer counts 1 logical processor";
constexpr const char *kUntaggedLeafB =
    "every logical processor is in the dump: leaf 0xB gives 2 threads per core and 8 per package, and APIC IDs "
    "0-7 pair into 4 cores (the part has 4 cores, 8 threads); the peer counts 8 cores";

// Caches.
constexpr const char *kTraceCache =
    "leaf 2 descriptor 70h is NetBurst's trace cache, 12K micro-ops 8-way (Intel SDM): it holds decoded "
    "micro-ops, not bytes, so it is not an L1 instruction cache of some size; the peer lists it as 12 KB";
constexpr const char *kUntaggedLeaf4 =
    "leaf 4 describes this cache (its subleaves in order in this untagged dump); the peer skips leaf 4 on "
    "untagged dumps (corpus README) and reports none";
constexpr const char *kCentaurLeaves =
    "Centaur's 0x80000005/0x80000006 describe this cache in AMD's layout (VIA C3, C7 and Nano; Linux, "
    "centaur.c, reads them); the peer reads no cache leaf on Centaur";
constexpr const char *kC3L2Layout =
    "the C3 Samuel 2 and Ezra (family 6, models 7 and 8) give the L2 in 0x80000006 ECX in 0x80000005's layout, "
    "here 64 KB, 4 ways, 32-byte lines (Linux, centaur.c, shifts the size for these models); the peer reads no "
    "cache leaf on Centaur";

// Flags.
constexpr const char *kPrefetchwOnIntel =
    "0x80000001 ECX bit 8, PREFETCHW, is Intel's too (SDM) and Linux prints it as 3dnowprefetch; the peer "
    "reads the bit on AMD only";
constexpr const char *kSingleThreadHt =
    "leaf 1 EDX bit 28 is set and Linux prints ht whenever it is; the peer clears it on single-thread "
    "Pentium 4s (corpus README)";
constexpr const char *kCentaurFlags =
    "leaf 1 bits and 0x80000001 EDX bit 20 (nx) that Centaur and Zhaoxin define as Intel does, and Zhaoxin's "
    "PREFETCHW (0x80000001 ECX bit 8); the peer reads only some of them on these processors";
constexpr const char *kCentaur3dnow =
    "0x80000001 EDX bit 31, 3DNow!, which Centaur defines as AMD does for the C3; the peer does not read "
    "Centaur's extended leaves";
constexpr const char *kSamuelEcx =
    "the C3 Samuel leaves ECX unwritten in leaves 1 and 0x80000001 (the same EBX and ECX come back from "
    "0x80000000): Centaur defines ECX there only from the C7, so its bits are junk, which the peer reports; "
    "3DNow! (0x80000001 EDX bit 31) is Centaur's, which the peer does not read";

}  // namespace

// clang-format off
const Disagreement kDisagreements[] = {
    {"amd/k8/dual-core-amd-opteron-processor-8220-se-octo", "general", "topology", "2/2", "2/16", kOpteronOcto},
    {"intel/ia-32/netburst/intel-celeron-cpu-2.00ghz", "general", "l1i", "none", "12/8/-", kTraceCache},
    {"intel/ia-32/netburst/intel-celeron-cpu-2.00ghz", "general", "flags", "+ht", "", kSingleThreadHt},
    {"intel/ia-32/netburst/intel-pentium-4-cpu-1700mhz", "general", "l1i", "none", "12/8/-", kTraceCache},
    {"intel/ia-32/netburst/intel-pentium-4-cpu-1700mhz", "general", "flags", "+ht", "", kSingleThreadHt},
    {"intel/x86-64/cypress-cove/11th-gen-intel-core-i9-11900k", "general", "flags",
     "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/golden-cove/12th-gen-intel-core-i5-12500", "general", "flags",
     "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/golden-cove/12th-gen-intel-core-i9-12900k", "performance", "flags",
     "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/haswell/intel-core-i5-5250u-cpu", "general", "flags", "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/haswell/intel-core-i7-6850k-cpu", "general", "flags", "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/lion-cove/intel-core-ultra-7-265u", "performance", "flags",
     "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/nehalem/intel-core-i7-cpu-q-720", "general", "topology", "4/8", "8/8", kUntaggedLeafB},
    {"intel/x86-64/nehalem/intel-core-i7-cpu-q-720", "general", "l1d", "32/8/64", "none", kUntaggedLeaf4},
    {"intel/x86-64/nehalem/intel-core-i7-cpu-q-720", "general", "l1i", "32/4/64", "none", kUntaggedLeaf4},
    {"intel/x86-64/nehalem/intel-core-i7-cpu-q-720", "general", "l2", "256/8/64", "none", kUntaggedLeaf4},
    {"intel/x86-64/nehalem/intel-core-i7-cpu-q-720", "general", "l3", "6144/12/64", "none", kUntaggedLeaf4},
    {"intel/x86-64/netburst/intel-pentium-4-640", "general", "l1d", "16/8/64", "none", kUntaggedLeaf4},
    {"intel/x86-64/netburst/intel-pentium-4-640", "general", "l2", "2048/8/64", "none", kUntaggedLeaf4},
    {"intel/x86-64/netburst/intel-xeon-7020-quad", "general", "topology", "2/4", "2/16", kXeon7020Quad},
    {"intel/x86-64/netburst/intel-xeon-7020-quad", "general", "l1d", "16/8/64", "none", kUntaggedLeaf4},
    {"intel/x86-64/netburst/intel-xeon-7020-quad", "general", "l2", "1024/8/64", "none", kUntaggedLeaf4},
    {"intel/x86-64/netburst/intel-xeon-cpu-3.40ghz-cranford-dual", "general", "topology",
     "1/2", "1/4", kCranfordDual},
    {"intel/x86-64/netburst/intel-xeon-cpu-3.40ghz-cranford-dual", "general", "l1d",
     "16/8/64", "none", kUntaggedLeaf4},
    {"intel/x86-64/netburst/intel-xeon-cpu-3.40ghz-cranford-dual", "general", "l2",
     "1024/8/64", "none", kUntaggedLeaf4},
    {"intel/x86-64/palm-cove/intel-core-i3-8121u-cpu", "general", "flags", "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/raptor-cove/13th-gen-intel-core-i7-1365u", "performance", "flags",
     "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/raptor-cove/intel-core-i5-14600k", "performance", "flags",
     "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/redwood-cove/intel-core-ultra-5-125h", "performance", "flags",
     "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/sandy-bridge/intel-core-i7-3770k-cpu", "general", "topology", "4/8", "8/8", kUntaggedLeafB},
    {"intel/x86-64/sandy-bridge/intel-core-i7-3770k-cpu", "general", "l1d", "32/8/64", "none", kUntaggedLeaf4},
    {"intel/x86-64/sandy-bridge/intel-core-i7-3770k-cpu", "general", "l1i", "32/8/64", "none", kUntaggedLeaf4},
    {"intel/x86-64/sandy-bridge/intel-core-i7-3770k-cpu", "general", "l2", "256/8/64", "none", kUntaggedLeaf4},
    {"intel/x86-64/sandy-bridge/intel-core-i7-3770k-cpu", "general", "l3", "8192/16/64", "none", kUntaggedLeaf4},
    {"intel/x86-64/skylake/intel-core-i3-6100-cpu", "general", "flags", "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/skylake/intel-core-i5-6400t-cpu", "general", "flags", "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/skylake/intel-core-i5-8350u-cpu", "general", "flags", "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/skylake/intel-core-i7-10750h-cpu", "general", "flags", "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/skylake/intel-core-i7-7740x-cpu", "general", "flags", "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/skylake/intel-core-i7-8705g-cpu", "general", "flags", "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/skylake/intel-core-i9-10980xe-cpu", "general", "flags", "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/skylake/intel-core-m3-6y30-cpu", "general", "flags", "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/skylake/intel-pentium-cpu-4425y", "general", "flags", "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/sunny-cove/intel-core-i7-1065g7-cpu", "general", "flags", "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-64/willow-cove/11th-gen-intel-core-i7-1165g7", "general", "flags",
     "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-atom/airmont/intel-celeron-cpu-n3150", "general", "flags", "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-atom/bonnell/intel-atom-cpu-z670", "general", "l1d", "24/6/64", "none", kUntaggedLeaf4},
    {"intel/x86-atom/bonnell/intel-atom-cpu-z670", "general", "l1i", "32/8/64", "none", kUntaggedLeaf4},
    {"intel/x86-atom/bonnell/intel-atom-cpu-z670", "general", "l2", "512/8/64", "none", kUntaggedLeaf4},
    {"intel/x86-atom/goldmont-plus/intel-pentium-silver-j5040-cpu", "general", "flags",
     "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-atom/goldmont/intel-celeron-cpu-j3455", "general", "flags", "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-atom/gracemont/intel-n95", "general", "flags", "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-atom/saltwell/intel-atom-cpu-z2460", "general", "topology", "1/2", "1/1", kSaltwellThreads},
    {"intel/x86-atom/silvermont/intel-atom-cpu-c2758", "general", "flags", "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-atom/silvermont/intel-celeron-cpu-n2820", "general", "l1d", "24/6/64", "none", kUntaggedLeaf4},
    {"intel/x86-atom/silvermont/intel-celeron-cpu-n2820", "general", "l1i", "32/8/64", "none", kUntaggedLeaf4},
    {"intel/x86-atom/silvermont/intel-celeron-cpu-n2820", "general", "l2", "1024/16/64", "none", kUntaggedLeaf4},
    {"intel/x86-atom/silvermont/intel-celeron-cpu-n2820", "general", "flags",
     "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"intel/x86-atom/tremont/intel-celeron-n5095a", "general", "flags", "+3dnowprefetch", "", kPrefetchwOnIntel},
    {"via/esther/via-c7-m-processor-1200mhz", "general", "l1d", "64/4/64", "none", kCentaurLeaves},
    {"via/esther/via-c7-m-processor-1200mhz", "general", "l1i", "64/4/64", "none", kCentaurLeaves},
    {"via/esther/via-c7-m-processor-1200mhz", "general", "l2", "128/32/64", "none", kCentaurLeaves},
    {"via/esther/via-c7-m-processor-1200mhz", "general", "flags",
     "+acpi +est +nx +pbe +tm +tm2 +xtpr", "", kCentaurFlags},
    {"via/ezra/via-c3-ezra", "general", "l1d", "64/4/32", "none", kCentaurLeaves},
    {"via/ezra/via-c3-ezra", "general", "l1i", "64/4/32", "none", kCentaurLeaves},
    {"via/ezra/via-c3-ezra", "general", "l2", "64/4/32", "none", kC3L2Layout},
    {"via/ezra/via-c3-ezra", "general", "flags", "+3dnow", "", kCentaur3dnow},
    {"via/isaiah/via-nano-processor-l2200", "general", "l1d", "64/16/64", "none", kCentaurLeaves},
    {"via/isaiah/via-nano-processor-l2200", "general", "l1i", "64/16/64", "none", kCentaurLeaves},
    {"via/isaiah/via-nano-processor-l2200", "general", "l2", "1024/16/64", "none", kCentaurLeaves},
    {"via/isaiah/via-nano-processor-l2200", "general", "flags",
     "+acpi +est +nx +pbe +ss +tm +tm2 +vmx +xtpr", "", kCentaurFlags},
    {"via/nehemiah/via-nehemiah", "general", "l1d", "64/4/32", "none", kCentaurLeaves},
    {"via/nehemiah/via-nehemiah", "general", "l1i", "64/4/32", "none", kCentaurLeaves},
    {"via/nehemiah/via-nehemiah", "general", "l2", "64/16/32", "none", kCentaurLeaves},
    {"via/samuel/via-samuel", "general", "l1d", "64/4/32", "none", kCentaurLeaves},
    {"via/samuel/via-samuel", "general", "l1i", "64/4/32", "none", kCentaurLeaves},
    {"via/samuel/via-samuel", "general", "flags",
     "+3dnow", "+fma +hypervisor +monitor +movbe +rdrand +sse4_2 +ssse3 +x2apic", kSamuelEcx},
    {"via/samuel2/via-samuel-2", "general", "l1d", "64/4/32", "none", kCentaurLeaves},
    {"via/samuel2/via-samuel-2", "general", "l1i", "64/4/32", "none", kCentaurLeaves},
    {"via/samuel2/via-samuel-2", "general", "l2", "64/4/32", "none", kC3L2Layout},
    {"via/samuel2/via-samuel-2", "general", "flags", "+3dnow", "", kCentaur3dnow},
    {"zhaoxin/lujiazui/zhaoxin-kaixian-kx-u6780a", "general", "flags",
     "+3dnowprefetch +acpi +est +nx +pbe +smx +ss +tm +tm2 +vmx +xtpr", "", kCentaurFlags},
    {"zhaoxin/yongfeng/zhaoxin-kaisheng-kh-40000", "general", "flags",
     "+3dnowprefetch +acpi +est +nx +pbe +smx +ss +tm +tm2 +vmx +xtpr", "", kCentaurFlags},
    {"zhaoxin/zhangjiang/zhaoxin-kaixian-zx-c+-c4580", "general", "flags",
     "+3dnowprefetch +acpi +est +nx +pbe +ss +tm +tm2 +vmx +xtpr", "", kCentaurFlags},
};
// clang-format on
const std::size_t kDisagreementCount = sizeof(kDisagreements) / sizeof(kDisagreements[0]);

}  // namespace cpuprobe_test
