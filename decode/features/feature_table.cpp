#include "decode/features/feature_table.h"

namespace cpuprobe::decode {
namespace {

constexpr Reg EAX = Reg::eax, EBX = Reg::ebx, ECX = Reg::ecx, EDX = Reg::edx;

constexpr unsigned kAny = kAnyVendor;
constexpr unsigned kIntel = kIntelDefined, kAmd = kAmdDefined, kCentaur = kCentaurDefined;
constexpr unsigned kAic = kAmdDefined | kIntelDefined | kCentaurDefined;  // defined alike by all three

// Flags Linux hides from /proc/cpuinfo (osxsave, the SGX leaf's sgx1, ...)
// are left out, so the list can be compared with what Linux prints.
// tests/decode/features/linux_cpufeatures.txt holds Linux's lines this table follows.
// clang-format off
constexpr FeatureBit kTable[] = {
    // Leaf 1 EDX
    {1, 0, EDX, 0, "fpu", kAny}, {1, 0, EDX, 1, "vme", kAny}, {1, 0, EDX, 2, "de", kAny},
    {1, 0, EDX, 3, "pse", kAny}, {1, 0, EDX, 4, "tsc", kAny}, {1, 0, EDX, 5, "msr", kAny},
    {1, 0, EDX, 6, "pae", kAny}, {1, 0, EDX, 7, "mce", kAny}, {1, 0, EDX, 8, "cx8", kAny},
    {1, 0, EDX, 9, "apic", kAny}, {1, 0, EDX, 11, "sep", kAny}, {1, 0, EDX, 12, "mtrr", kAny},
    {1, 0, EDX, 13, "pge", kAny}, {1, 0, EDX, 14, "mca", kAny}, {1, 0, EDX, 15, "cmov", kAny},
    {1, 0, EDX, 16, "pat", kAny}, {1, 0, EDX, 17, "pse36", kAny}, {1, 0, EDX, 18, "pn", kAny},
    {1, 0, EDX, 19, "clflush", kAny}, {1, 0, EDX, 21, "dts", kAny}, {1, 0, EDX, 22, "acpi", kAny},
    {1, 0, EDX, 23, "mmx", kAny}, {1, 0, EDX, 24, "fxsr", kAny}, {1, 0, EDX, 25, "sse", kAny},
    {1, 0, EDX, 26, "sse2", kAny}, {1, 0, EDX, 27, "ss", kAny}, {1, 0, EDX, 28, "ht", kAny},
    {1, 0, EDX, 29, "tm", kAny}, {1, 0, EDX, 30, "ia64", kAny}, {1, 0, EDX, 31, "pbe", kAny},
    // Leaf 1 ECX (Linux calls SSE3 "pni")
    {1, 0, ECX, 0, "pni", kAny}, {1, 0, ECX, 1, "pclmulqdq", kAny}, {1, 0, ECX, 2, "dtes64", kAny},
    {1, 0, ECX, 3, "monitor", kAny}, {1, 0, ECX, 4, "ds_cpl", kAny}, {1, 0, ECX, 5, "vmx", kAny},
    {1, 0, ECX, 6, "smx", kAny}, {1, 0, ECX, 7, "est", kAny}, {1, 0, ECX, 8, "tm2", kAny},
    {1, 0, ECX, 9, "ssse3", kAny}, {1, 0, ECX, 10, "cid", kAny}, {1, 0, ECX, 11, "sdbg", kAny},
    {1, 0, ECX, 12, "fma", kAny}, {1, 0, ECX, 13, "cx16", kAny}, {1, 0, ECX, 14, "xtpr", kAny},
    {1, 0, ECX, 15, "pdcm", kAny}, {1, 0, ECX, 17, "pcid", kAny}, {1, 0, ECX, 18, "dca", kAny},
    {1, 0, ECX, 19, "sse4_1", kAny}, {1, 0, ECX, 20, "sse4_2", kAny}, {1, 0, ECX, 21, "x2apic", kAny},
    {1, 0, ECX, 22, "movbe", kAny}, {1, 0, ECX, 23, "popcnt", kAny}, {1, 0, ECX, 24, "tsc_deadline_timer", kAny},
    {1, 0, ECX, 25, "aes", kAny}, {1, 0, ECX, 26, "xsave", kAny}, {1, 0, ECX, 28, "avx", kAny},
    {1, 0, ECX, 29, "f16c", kAny}, {1, 0, ECX, 30, "rdrand", kAny}, {1, 0, ECX, 31, "hypervisor", kAic},
    // Leaf 6: thermal and power management
    {6, 0, EAX, 0, "dtherm", kAny}, {6, 0, EAX, 1, "ida", kAny}, {6, 0, EAX, 2, "arat", kAny},
    {6, 0, EAX, 4, "pln", kAny}, {6, 0, EAX, 6, "pts", kAny}, {6, 0, EAX, 7, "hwp", kAny},
    {6, 0, EAX, 8, "hwp_notify", kAny}, {6, 0, EAX, 9, "hwp_act_window", kAny}, {6, 0, EAX, 10, "hwp_epp", kAny},
    {6, 0, EAX, 11, "hwp_pkg_req", kAny}, {6, 0, EAX, 19, "hfi", kAny},
    {6, 0, ECX, 0, "aperfmperf", kAny}, {6, 0, ECX, 3, "epb", kAny},
    // Leaf 7.0 EBX
    {7, 0, EBX, 0, "fsgsbase", kAny}, {7, 0, EBX, 1, "tsc_adjust", kAny}, {7, 0, EBX, 2, "sgx", kAny},
    {7, 0, EBX, 3, "bmi1", kAny}, {7, 0, EBX, 4, "hle", kAny}, {7, 0, EBX, 5, "avx2", kAny},
    {7, 0, EBX, 7, "smep", kAny}, {7, 0, EBX, 8, "bmi2", kAny}, {7, 0, EBX, 9, "erms", kAny},
    {7, 0, EBX, 10, "invpcid", kAny}, {7, 0, EBX, 11, "rtm", kAny}, {7, 0, EBX, 12, "cqm", kAny},
    {7, 0, EBX, 14, "mpx", kAny}, {7, 0, EBX, 15, "rdt_a", kAny}, {7, 0, EBX, 16, "avx512f", kAny},
    {7, 0, EBX, 17, "avx512dq", kAny}, {7, 0, EBX, 18, "rdseed", kAny}, {7, 0, EBX, 19, "adx", kAny},
    {7, 0, EBX, 20, "smap", kAny}, {7, 0, EBX, 21, "avx512ifma", kAny}, {7, 0, EBX, 23, "clflushopt", kAny},
    {7, 0, EBX, 24, "clwb", kAny}, {7, 0, EBX, 25, "intel_pt", kAny}, {7, 0, EBX, 26, "avx512pf", kAny},
    {7, 0, EBX, 27, "avx512er", kAny}, {7, 0, EBX, 28, "avx512cd", kAny}, {7, 0, EBX, 29, "sha_ni", kAny},
    {7, 0, EBX, 30, "avx512bw", kAny}, {7, 0, EBX, 31, "avx512vl", kAny},
    // Leaf 7.0 ECX
    {7, 0, ECX, 1, "avx512vbmi", kAny}, {7, 0, ECX, 2, "umip", kAny}, {7, 0, ECX, 3, "pku", kAny},
    {7, 0, ECX, 4, "ospke", kAny}, {7, 0, ECX, 5, "waitpkg", kAny}, {7, 0, ECX, 6, "avx512_vbmi2", kAny},
    {7, 0, ECX, 8, "gfni", kAny}, {7, 0, ECX, 9, "vaes", kAny}, {7, 0, ECX, 10, "vpclmulqdq", kAny},
    {7, 0, ECX, 11, "avx512_vnni", kAny}, {7, 0, ECX, 12, "avx512_bitalg", kAny}, {7, 0, ECX, 13, "tme", kAny},
    {7, 0, ECX, 14, "avx512_vpopcntdq", kAny}, {7, 0, ECX, 16, "la57", kAny}, {7, 0, ECX, 22, "rdpid", kAny},
    {7, 0, ECX, 24, "bus_lock_detect", kAny}, {7, 0, ECX, 25, "cldemote", kAny}, {7, 0, ECX, 27, "movdiri", kAny},
    {7, 0, ECX, 28, "movdir64b", kAny}, {7, 0, ECX, 29, "enqcmd", kAny}, {7, 0, ECX, 30, "sgx_lc", kAny},
    // Leaf 7.0 EDX; bits 26, 27 and 31 are the speculation controls Linux shows under AMD's names
    {7, 0, EDX, 2, "avx512_4vnniw", kAny}, {7, 0, EDX, 3, "avx512_4fmaps", kAny}, {7, 0, EDX, 4, "fsrm", kAny},
    {7, 0, EDX, 8, "avx512_vp2intersect", kAny}, {7, 0, EDX, 10, "md_clear", kAny},
    {7, 0, EDX, 14, "serialize", kAny}, {7, 0, EDX, 16, "tsxldtrk", kAny}, {7, 0, EDX, 18, "pconfig", kAny},
    {7, 0, EDX, 19, "arch_lbr", kAny}, {7, 0, EDX, 20, "ibt", kAny}, {7, 0, EDX, 22, "amx_bf16", kAny},
    {7, 0, EDX, 23, "avx512_fp16", kAny}, {7, 0, EDX, 24, "amx_tile", kAny}, {7, 0, EDX, 25, "amx_int8", kAny},
    {7, 0, EDX, 26, "ibrs", kAny}, {7, 0, EDX, 26, "ibpb", kAny}, {7, 0, EDX, 27, "stibp", kAny},
    {7, 0, EDX, 28, "flush_l1d", kAny}, {7, 0, EDX, 29, "arch_capabilities", kAny}, {7, 0, EDX, 31, "ssbd", kAny},
    // Leaf 7.1
    {7, 1, EAX, 4, "avx_vnni", kAny}, {7, 1, EAX, 5, "avx512_bf16", kAny}, {7, 1, EAX, 6, "lass", kAny},
    {7, 1, EAX, 17, "fred", kAny}, {7, 1, EAX, 26, "lam", kAny}, {7, 1, EBX, 0, "intel_ppin", kAny},
    // Leaf 0xD.1 EAX: XSAVE variants
    {0xD, 1, EAX, 0, "xsaveopt", kAny}, {0xD, 1, EAX, 1, "xsavec", kAny}, {0xD, 1, EAX, 2, "xgetbv1", kAny},
    {0xD, 1, EAX, 3, "xsaves", kAny},
    // Leaves 0xF and 0x10: resource monitoring and allocation
    {0xF, 0, EDX, 1, "cqm_llc", kAny}, {0xF, 1, EDX, 0, "cqm_occup_llc", kAny},
    {0xF, 1, EDX, 1, "cqm_mbm_total", kAny}, {0xF, 1, EDX, 2, "cqm_mbm_local", kAny},
    {0x10, 0, EBX, 1, "cat_l3", kAny}, {0x10, 0, EBX, 2, "cat_l2", kAny}, {0x10, 0, EBX, 3, "mba", kAny},
    {0x10, 1, ECX, 2, "cdp_l3", kAny}, {0x10, 2, ECX, 2, "cdp_l2", kAny},
    // 0x80000001 EDX; Cyrix's bit 24 is its MMX extensions
    {0x80000001, 0, EDX, 11, "syscall", kAic}, {0x80000001, 0, EDX, 19, "mp", kAmd},
    {0x80000001, 0, EDX, 20, "nx", kAic}, {0x80000001, 0, EDX, 22, "mmxext", kAmd},
    {0x80000001, 0, EDX, 24, "cxmmx", kCyrixDefined}, {0x80000001, 0, EDX, 25, "fxsr_opt", kAmd},
    {0x80000001, 0, EDX, 26, "pdpe1gb", kAic}, {0x80000001, 0, EDX, 27, "rdtscp", kAic},
    {0x80000001, 0, EDX, 29, "lm", kAic}, {0x80000001, 0, EDX, 30, "3dnowext", kAmd},
    {0x80000001, 0, EDX, 31, "3dnow", kAmd | kCentaur},
    // 0x80000001 ECX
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
    // 0x80000007 EBX: AMD's RAS capabilities
    {0x80000007, 0, EBX, 0, "overflow_recov", kAmd}, {0x80000007, 0, EBX, 1, "succor", kAmd},
    {0x80000007, 0, EBX, 3, "smca", kAmd},
    // 0x80000007 EDX: power management; bit 8, the invariant TSC, gives Linux both TSC flags
    {0x80000007, 0, EDX, 7, "hw_pstate", kAmd}, {0x80000007, 0, EDX, 8, "constant_tsc", kAic},
    {0x80000007, 0, EDX, 8, "nonstop_tsc", kAic}, {0x80000007, 0, EDX, 9, "cpb", kAmd},
    {0x80000007, 0, EDX, 11, "proc_feedback", kAmd}, {0x80000007, 0, EDX, 12, "acc_power", kAmd},
    {0x80000007, 0, EDX, 14, "rapl", kAmd},
    // 0x80000008 EBX; bits 12, 14, 15, 24 and 25 are the speculation controls
    {0x80000008, 0, EBX, 0, "clzero", kAmd}, {0x80000008, 0, EBX, 1, "irperf", kAmd},
    {0x80000008, 0, EBX, 2, "xsaveerptr", kAmd}, {0x80000008, 0, EBX, 4, "rdpru", kAmd},
    {0x80000008, 0, EBX, 6, "mba", kAmd}, {0x80000008, 0, EBX, 9, "wbnoinvd", kAmd | kIntel},
    {0x80000008, 0, EBX, 12, "ibpb", kAmd}, {0x80000008, 0, EBX, 14, "ibrs", kAmd},
    {0x80000008, 0, EBX, 15, "stibp", kAmd}, {0x80000008, 0, EBX, 23, "amd_ppin", kAmd},
    {0x80000008, 0, EBX, 24, "ssbd", kAmd}, {0x80000008, 0, EBX, 25, "ssbd", kAmd},
    {0x80000008, 0, EBX, 25, "virt_ssbd", kAmd, /* unless AMD's own SSBD */ 24},
    {0x80000008, 0, EBX, 27, "cppc", kAmd}, {0x80000008, 0, EBX, 31, "brs", kAmd},
    // 0x8000000A EDX: SVM features
    {0x8000000A, 0, EDX, 0, "npt", kAmd}, {0x8000000A, 0, EDX, 1, "lbrv", kAmd},
    {0x8000000A, 0, EDX, 2, "svm_lock", kAmd}, {0x8000000A, 0, EDX, 3, "nrip_save", kAmd},
    {0x8000000A, 0, EDX, 4, "tsc_scale", kAmd}, {0x8000000A, 0, EDX, 5, "vmcb_clean", kAmd},
    {0x8000000A, 0, EDX, 6, "flushbyasid", kAmd}, {0x8000000A, 0, EDX, 7, "decodeassists", kAmd},
    {0x8000000A, 0, EDX, 10, "pausefilter", kAmd}, {0x8000000A, 0, EDX, 12, "pfthreshold", kAmd},
    {0x8000000A, 0, EDX, 13, "avic", kAmd}, {0x8000000A, 0, EDX, 15, "v_vmsave_vmload", kAmd},
    {0x8000000A, 0, EDX, 16, "vgif", kAmd}, {0x8000000A, 0, EDX, 18, "x2avic", kAmd},
    {0x8000000A, 0, EDX, 20, "v_spec_ctrl", kAmd}, {0x8000000A, 0, EDX, 25, "vnmi", kAmd},
    // 0x8000001F EAX: memory encryption
    {0x8000001F, 0, EAX, 0, "sme", kAmd}, {0x8000001F, 0, EAX, 1, "sev", kAmd},
    {0x8000001F, 0, EAX, 3, "sev_es", kAmd}, {0x8000001F, 0, EAX, 4, "sev_snp", kAmd},
    {0x8000001F, 0, EAX, 14, "debug_swap", kAmd}, {0x8000001F, 0, EAX, 28, "svsm", kAmd},
    // 0x80000022 EAX: performance monitoring
    {0x80000022, 0, EAX, 0, "perfmon_v2", kAmd}, {0x80000022, 0, EAX, 1, "amd_lbr_v2", kAmd},
    {0x80000022, 0, EAX, 2, "amd_lbr_pmc_freeze", kAmd},
    // 0x80860001 EDX: Transmeta's LongRun
    {0x80860001, 0, EDX, 0, "recovery", kTransmetaDefined}, {0x80860001, 0, EDX, 1, "longrun", kTransmetaDefined},
    {0x80860001, 0, EDX, 3, "lrti", kTransmetaDefined},
    // 0xC0000001 EDX: VIA's PadLock units, each present and enabled
    {0xC0000001, 0, EDX, 2, "rng", kCentaur}, {0xC0000001, 0, EDX, 3, "rng_en", kCentaur},
    {0xC0000001, 0, EDX, 6, "ace", kCentaur}, {0xC0000001, 0, EDX, 7, "ace_en", kCentaur},
    {0xC0000001, 0, EDX, 8, "ace2", kCentaur}, {0xC0000001, 0, EDX, 9, "ace2_en", kCentaur},
    {0xC0000001, 0, EDX, 10, "phe", kCentaur}, {0xC0000001, 0, EDX, 11, "phe_en", kCentaur},
    {0xC0000001, 0, EDX, 12, "pmm", kCentaur}, {0xC0000001, 0, EDX, 13, "pmm_en", kCentaur},
};
// clang-format on

}  // namespace

FeatureTable feature_table() { return {kTable, sizeof kTable / sizeof kTable[0]}; }

}  // namespace cpuprobe::decode
