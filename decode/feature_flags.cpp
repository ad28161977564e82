#include "feature_flags.h"

#include <algorithm>

#include "cpuid/bits.h"

namespace cpuprobe::decode {
namespace {

enum Reg { EAX, EBX, ECX, EDX };

// Who defines a bit of the extended leaves: AMD (and Hygon), Intel, and
// Centaur (VIA, Zhaoxin). Elsewhere the bit is reserved and may hold junk.
enum Definers : unsigned { kAmd = 1, kIntel = 2, kCentaur = 4, kBasic = 8 /* leaves below 0x80000000: everyone */ };

struct Flag {
    uint32_t leaf;
    uint32_t subleaf;
    Reg reg;
    unsigned bit;
    const char *name;  // as in Linux's arch/x86/include/asm/cpufeatures.h
    unsigned definers = kBasic;
};

constexpr unsigned kAic = kAmd | kIntel | kCentaur;  // defined alike by all three

// Flags Linux hides from /proc/cpuinfo (such as osxsave) are left out, so
// the list can be compared with what Linux prints.
// clang-format off
constexpr Flag kFlags[] = {
    // Leaf 1 EDX
    {1, 0, EDX, 0, "fpu"}, {1, 0, EDX, 1, "vme"}, {1, 0, EDX, 2, "de"}, {1, 0, EDX, 3, "pse"},
    {1, 0, EDX, 4, "tsc"}, {1, 0, EDX, 5, "msr"}, {1, 0, EDX, 6, "pae"}, {1, 0, EDX, 7, "mce"},
    {1, 0, EDX, 8, "cx8"}, {1, 0, EDX, 9, "apic"}, {1, 0, EDX, 11, "sep"}, {1, 0, EDX, 12, "mtrr"},
    {1, 0, EDX, 13, "pge"}, {1, 0, EDX, 14, "mca"}, {1, 0, EDX, 15, "cmov"}, {1, 0, EDX, 16, "pat"},
    {1, 0, EDX, 17, "pse36"}, {1, 0, EDX, 18, "pn"}, {1, 0, EDX, 19, "clflush"}, {1, 0, EDX, 21, "dts"},
    {1, 0, EDX, 22, "acpi"}, {1, 0, EDX, 23, "mmx"}, {1, 0, EDX, 24, "fxsr"}, {1, 0, EDX, 25, "sse"},
    {1, 0, EDX, 26, "sse2"}, {1, 0, EDX, 27, "ss"}, {1, 0, EDX, 28, "ht"}, {1, 0, EDX, 29, "tm"},
    {1, 0, EDX, 30, "ia64"}, {1, 0, EDX, 31, "pbe"},
    // Leaf 1 ECX (Linux calls SSE3 "pni")
    {1, 0, ECX, 0, "pni"}, {1, 0, ECX, 1, "pclmulqdq"}, {1, 0, ECX, 2, "dtes64"}, {1, 0, ECX, 3, "monitor"},
    {1, 0, ECX, 4, "ds_cpl"}, {1, 0, ECX, 5, "vmx"}, {1, 0, ECX, 6, "smx"}, {1, 0, ECX, 7, "est"},
    {1, 0, ECX, 8, "tm2"}, {1, 0, ECX, 9, "ssse3"}, {1, 0, ECX, 10, "cid"}, {1, 0, ECX, 11, "sdbg"},
    {1, 0, ECX, 12, "fma"}, {1, 0, ECX, 13, "cx16"}, {1, 0, ECX, 14, "xtpr"}, {1, 0, ECX, 15, "pdcm"},
    {1, 0, ECX, 17, "pcid"}, {1, 0, ECX, 18, "dca"}, {1, 0, ECX, 19, "sse4_1"}, {1, 0, ECX, 20, "sse4_2"},
    {1, 0, ECX, 21, "x2apic"}, {1, 0, ECX, 22, "movbe"}, {1, 0, ECX, 23, "popcnt"},
    {1, 0, ECX, 24, "tsc_deadline_timer"}, {1, 0, ECX, 25, "aes"}, {1, 0, ECX, 26, "xsave"},
    {1, 0, ECX, 28, "avx"}, {1, 0, ECX, 29, "f16c"}, {1, 0, ECX, 30, "rdrand"}, {1, 0, ECX, 31, "hypervisor"},
    // Leaf 6 EAX: thermal and power
    {6, 0, EAX, 0, "dtherm"}, {6, 0, EAX, 1, "ida"}, {6, 0, EAX, 2, "arat"}, {6, 0, EAX, 4, "pln"},
    {6, 0, EAX, 6, "pts"}, {6, 0, EAX, 7, "hwp"},
    // Leaf 7.0 EBX
    {7, 0, EBX, 0, "fsgsbase"}, {7, 0, EBX, 1, "tsc_adjust"}, {7, 0, EBX, 2, "sgx"}, {7, 0, EBX, 3, "bmi1"},
    {7, 0, EBX, 4, "hle"}, {7, 0, EBX, 5, "avx2"}, {7, 0, EBX, 7, "smep"}, {7, 0, EBX, 8, "bmi2"},
    {7, 0, EBX, 9, "erms"}, {7, 0, EBX, 10, "invpcid"}, {7, 0, EBX, 11, "rtm"}, {7, 0, EBX, 14, "mpx"},
    {7, 0, EBX, 16, "avx512f"}, {7, 0, EBX, 17, "avx512dq"}, {7, 0, EBX, 18, "rdseed"}, {7, 0, EBX, 19, "adx"},
    {7, 0, EBX, 20, "smap"}, {7, 0, EBX, 21, "avx512ifma"}, {7, 0, EBX, 23, "clflushopt"},
    {7, 0, EBX, 24, "clwb"}, {7, 0, EBX, 25, "intel_pt"}, {7, 0, EBX, 26, "avx512pf"},
    {7, 0, EBX, 27, "avx512er"}, {7, 0, EBX, 28, "avx512cd"}, {7, 0, EBX, 29, "sha_ni"},
    {7, 0, EBX, 30, "avx512bw"}, {7, 0, EBX, 31, "avx512vl"},
    // Leaf 7.0 ECX
    {7, 0, ECX, 1, "avx512vbmi"}, {7, 0, ECX, 2, "umip"}, {7, 0, ECX, 3, "pku"}, {7, 0, ECX, 4, "ospke"},
    {7, 0, ECX, 5, "waitpkg"}, {7, 0, ECX, 6, "avx512_vbmi2"}, {7, 0, ECX, 8, "gfni"}, {7, 0, ECX, 9, "vaes"},
    {7, 0, ECX, 10, "vpclmulqdq"}, {7, 0, ECX, 11, "avx512_vnni"}, {7, 0, ECX, 12, "avx512_bitalg"},
    {7, 0, ECX, 13, "tme"}, {7, 0, ECX, 14, "avx512_vpopcntdq"}, {7, 0, ECX, 16, "la57"},
    {7, 0, ECX, 22, "rdpid"}, {7, 0, ECX, 24, "bus_lock_detect"}, {7, 0, ECX, 25, "cldemote"},
    {7, 0, ECX, 27, "movdiri"}, {7, 0, ECX, 28, "movdir64b"}, {7, 0, ECX, 29, "enqcmd"}, {7, 0, ECX, 30, "sgx_lc"},
    // Leaf 7.0 EDX
    {7, 0, EDX, 2, "avx512_4vnniw"}, {7, 0, EDX, 3, "avx512_4fmaps"}, {7, 0, EDX, 4, "fsrm"},
    {7, 0, EDX, 8, "avx512_vp2intersect"}, {7, 0, EDX, 10, "md_clear"}, {7, 0, EDX, 14, "serialize"},
    {7, 0, EDX, 16, "tsxldtrk"}, {7, 0, EDX, 18, "pconfig"}, {7, 0, EDX, 19, "arch_lbr"}, {7, 0, EDX, 20, "ibt"},
    {7, 0, EDX, 22, "amx_bf16"}, {7, 0, EDX, 23, "avx512_fp16"}, {7, 0, EDX, 24, "amx_tile"},
    {7, 0, EDX, 25, "amx_int8"}, {7, 0, EDX, 28, "flush_l1d"}, {7, 0, EDX, 29, "arch_capabilities"},
    // Leaf 7.1 EAX
    {7, 1, EAX, 4, "avx_vnni"}, {7, 1, EAX, 5, "avx512_bf16"},
    {7, 1, EAX, 21, "amx_fp16"}, {7, 1, EAX, 23, "avx_ifma"}, {7, 1, EAX, 26, "lam"},
    // Leaf 0xD.1 EAX: XSAVE variants
    {0xD, 1, EAX, 0, "xsaveopt"}, {0xD, 1, EAX, 1, "xsavec"}, {0xD, 1, EAX, 2, "xgetbv1"}, {0xD, 1, EAX, 3, "xsaves"},
    // Extended leaf 0x80000001 EDX
    {0x80000001, 0, EDX, 11, "syscall", kAic}, {0x80000001, 0, EDX, 19, "mp", kAmd},
    {0x80000001, 0, EDX, 20, "nx", kAic}, {0x80000001, 0, EDX, 22, "mmxext", kAmd},
    {0x80000001, 0, EDX, 25, "fxsr_opt", kAmd}, {0x80000001, 0, EDX, 26, "pdpe1gb", kAic},
    {0x80000001, 0, EDX, 27, "rdtscp", kAic}, {0x80000001, 0, EDX, 29, "lm", kAic},
    {0x80000001, 0, EDX, 30, "3dnowext", kAmd}, {0x80000001, 0, EDX, 31, "3dnow", kAmd | kCentaur},
    // Extended leaf 0x80000001 ECX
    {0x80000001, 0, ECX, 0, "lahf_lm", kAic}, {0x80000001, 0, ECX, 1, "cmp_legacy", kAmd},
    {0x80000001, 0, ECX, 2, "svm", kAmd}, {0x80000001, 0, ECX, 3, "extapic", kAmd},
    {0x80000001, 0, ECX, 4, "cr8_legacy", kAmd}, {0x80000001, 0, ECX, 5, "abm", kAic},
    {0x80000001, 0, ECX, 6, "sse4a", kAmd}, {0x80000001, 0, ECX, 7, "misalignsse", kAmd},
    {0x80000001, 0, ECX, 8, "3dnowprefetch", kAic}, {0x80000001, 0, ECX, 9, "osvw", kAmd},
    {0x80000001, 0, ECX, 10, "ibs", kAmd}, {0x80000001, 0, ECX, 11, "xop", kAmd},
    {0x80000001, 0, ECX, 12, "skinit", kAmd}, {0x80000001, 0, ECX, 13, "wdt", kAmd},
    {0x80000001, 0, ECX, 15, "lwp", kAmd}, {0x80000001, 0, ECX, 16, "fma4", kAmd},
    {0x80000001, 0, ECX, 17, "tce", kAmd}, {0x80000001, 0, ECX, 19, "nodeid_msr", kAmd},
    {0x80000001, 0, ECX, 21, "tbm", kAmd}, {0x80000001, 0, ECX, 22, "topoext", kAmd},
    {0x80000001, 0, ECX, 23, "perfctr_core", kAmd}, {0x80000001, 0, ECX, 24, "perfctr_nb", kAmd},
    {0x80000001, 0, ECX, 26, "bpext", kAmd}, {0x80000001, 0, ECX, 27, "ptsc", kAmd},
    {0x80000001, 0, ECX, 28, "perfctr_llc", kAmd}, {0x80000001, 0, ECX, 29, "mwaitx", kAmd},
    // Extended leaf 0x80000007 EDX bit 8, the invariant TSC: Linux sets both flags from it.
    {0x80000007, 0, EDX, 8, "constant_tsc", kAic}, {0x80000007, 0, EDX, 8, "nonstop_tsc", kAic},
    // Extended leaf 0x80000008 EBX
    {0x80000008, 0, EBX, 0, "clzero", kAmd}, {0x80000008, 0, EBX, 1, "irperf", kAmd},
    {0x80000008, 0, EBX, 2, "xsaveerptr", kAmd}, {0x80000008, 0, EBX, 4, "rdpru", kAmd},
    {0x80000008, 0, EBX, 9, "wbnoinvd", kAmd | kIntel},
};
// clang-format on

uint32_t pick(const Registers &r, Reg reg) {
    switch (reg) {
        case EAX: return r.eax;
        case EBX: return r.ebx;
        case ECX: return r.ecx;
        default: return r.edx;
    }
}

unsigned definers_of(Vendor vendor) {
    switch (vendor) {
        case Vendor::amd:
        case Vendor::hygon: return kBasic | kAmd;
        case Vendor::intel: return kBasic | kIntel;
        case Vendor::centaur:
        case Vendor::zhaoxin:
        case Vendor::via: return kBasic | kCentaur;
        case Vendor::other: break;
    }
    return kBasic;
}

// The WinChip and the C3 (Centaur families 5 and 6 before model 0Ah, the C7)
// define only EAX and EDX of leaves 1 and 0x80000001; the C3 "Samuel" leaves
// whatever ECX held there.
bool ecx_reserved(const Identity &id) {
    return centaur_or_via(id.vendor) &&
           (id.signature.family == 5 || (id.signature.family == 6 && id.signature.model < 0xA));
}

}  // namespace

bool invariant_tsc_defined(Vendor vendor) { return (definers_of(vendor) & kAic) != 0; }

std::vector<std::string> decode_features(const CpuidView &cpu, const Identity &id) {
    std::vector<std::string> names;
    const unsigned definers = definers_of(id.vendor);
    const bool skip_ecx = ecx_reserved(id);
    const uint32_t leaf7_subleaves = cpu.query(7, 0).eax;
    for (const Flag &flag : kFlags) {
        if (!(flag.definers & definers)) continue;
        if (skip_ecx && flag.reg == ECX && (flag.leaf == 1 || flag.leaf == 0x80000001u)) continue;
        if (flag.leaf == 7 && flag.subleaf > leaf7_subleaves) continue;
        if (bit(pick(cpu.query(flag.leaf, flag.subleaf), flag.reg), flag.bit)) names.emplace_back(flag.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace cpuprobe::decode
