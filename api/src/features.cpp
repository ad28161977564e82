// Feature flags by stable constant and by name. kNames is indexed by
// cpuprobe_feature less one, in the header's order: a test holds it to the
// header and to the feature table, so every flag decoding can set has
// exactly one constant.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "api/src/handles.h"
#include "api/src/status.h"

namespace {

// clang-format off
constexpr const char *kNames[] = {
    "fpu", "vme", "de", "pse", "tsc", "msr", "pae", "mce", "cx8", "apic", "sep", "mtrr", "pge", "mca", "cmov", "pat",
    "pse36", "pn", "clflush", "dts", "acpi", "mmx", "fxsr", "sse", "sse2", "ss", "ht", "tm", "ia64", "pbe", "pni",
    "pclmulqdq", "dtes64", "monitor", "ds_cpl", "vmx", "smx", "est", "tm2", "ssse3", "cid", "sdbg", "fma", "cx16",
    "xtpr", "pdcm", "pcid", "dca", "sse4_1", "sse4_2", "x2apic", "movbe", "popcnt", "tsc_deadline_timer", "aes",
    "xsave", "avx", "f16c", "rdrand", "hypervisor", "dtherm", "ida", "arat", "pln", "pts", "hwp", "hwp_notify",
    "hwp_act_window", "hwp_epp", "hwp_pkg_req", "hfi", "aperfmperf", "epb", "fsgsbase", "tsc_adjust", "sgx", "bmi1",
    "hle", "avx2", "smep", "bmi2", "erms", "invpcid", "rtm", "cqm", "mpx", "rdt_a", "avx512f", "avx512dq", "rdseed",
    "adx", "smap", "avx512ifma", "clflushopt", "clwb", "intel_pt", "avx512pf", "avx512er", "avx512cd", "sha_ni",
    "avx512bw", "avx512vl", "avx512vbmi", "umip", "pku", "ospke", "waitpkg", "avx512_vbmi2", "gfni", "vaes",
    "vpclmulqdq", "avx512_vnni", "avx512_bitalg", "tme", "avx512_vpopcntdq", "la57", "rdpid", "bus_lock_detect",
    "cldemote", "movdiri", "movdir64b", "enqcmd", "sgx_lc", "avx512_4vnniw", "avx512_4fmaps", "fsrm",
    "avx512_vp2intersect", "md_clear", "serialize", "tsxldtrk", "pconfig", "arch_lbr", "ibt", "amx_bf16",
    "avx512_fp16", "amx_tile", "amx_int8", "ibrs", "ibpb", "stibp", "flush_l1d", "arch_capabilities", "ssbd",
    "avx_vnni", "avx512_bf16", "lass", "fred", "lam", "intel_ppin", "xsaveopt", "xsavec", "xgetbv1", "xsaves",
    "cqm_llc", "cqm_occup_llc", "cqm_mbm_total", "cqm_mbm_local", "cat_l3", "cat_l2", "mba", "cdp_l3", "cdp_l2",
    "syscall", "mp", "nx", "mmxext", "cxmmx", "fxsr_opt", "pdpe1gb", "rdtscp", "lm", "3dnowext", "3dnow", "lahf_lm",
    "cmp_legacy", "svm", "extapic", "cr8_legacy", "abm", "sse4a", "misalignsse", "3dnowprefetch", "osvw", "ibs",
    "xop", "skinit", "wdt", "lwp", "fma4", "tce", "nodeid_msr", "tbm", "topoext", "perfctr_core", "perfctr_nb",
    "bpext", "ptsc", "perfctr_llc", "mwaitx", "overflow_recov", "succor", "smca", "hw_pstate", "constant_tsc",
    "nonstop_tsc", "cpb", "proc_feedback", "acc_power", "rapl", "clzero", "irperf", "xsaveerptr", "rdpru", "wbnoinvd",
    "amd_ppin", "virt_ssbd", "cppc", "brs", "npt", "lbrv", "svm_lock", "nrip_save", "tsc_scale", "vmcb_clean",
    "flushbyasid", "decodeassists", "pausefilter", "pfthreshold", "avic", "v_vmsave_vmload", "vgif", "x2avic",
    "v_spec_ctrl", "vnmi", "sme", "sev", "sev_es", "sev_snp", "debug_swap", "svsm", "perfmon_v2", "amd_lbr_v2",
    "amd_lbr_pmc_freeze", "recovery", "longrun", "lrti", "rng", "rng_en", "ace", "ace_en", "ace2", "ace2_en", "phe",
    "phe_en", "pmm", "pmm_en",
};
// clang-format on
constexpr std::size_t kFeatureCount = std::size(kNames);

// Valid constants run from 1 to kFeatureCount and index kNames one lower, so constant 1 gives
// "fpu". Constant 0, a negative value or kFeatureCount + 1 gives nullptr, and callers treat
// nullptr as an unknown constant.
const char *name_of(const cpuprobe_feature &feature) {
    const int n = cpuprobe::api::as_int(feature);
    // Testing n >= 1 before the cast keeps n - 1 from indexing before the array.
    return n >= 1 && static_cast<std::size_t>(n) <= kFeatureCount ? kNames[n - 1] : nullptr;
}

// The constants in the order of their names, built once (a function's
// static is initialised once even when threads race to it), so that a name
// is found by binary search rather than by comparing it with each of the
// ~300 names: a query by name costs little more than one by constant.
const std::vector<int> &by_name() {
    // The lambda runs on the first call only. The vector holds constants, not indices, so order[0]
    // is the constant whose name sorts first under strcmp. strcmp compares bytes, so digits and
    // '_' sort before lowercase letters ("3dnow" comes before "abm").
    static const std::vector<int> order = [] {
        std::vector<int> o(kFeatureCount);
        for (std::size_t i = 0; i < kFeatureCount; ++i) o[i] = static_cast<int>(i) + 1;
        // The comparator must give the same byte order that constant_of's lower_bound searches by,
        // or the search would miss names that are present.
        std::sort(o.begin(), o.end(), [](int a, int b) { return std::strcmp(kNames[a - 1], kNames[b - 1]) < 0; });
        return o;
    }();
    return order;
}

// The constant of `name`, or 0 when it names no flag.
int constant_of(const char *name) {
    // The first call builds the sorted order, and every later call reuses it.
    const std::vector<int> &order = by_name();
    // lower_bound compares each stored constant's name with the query. For about 300 names it
    // needs at most 9 strcmp calls, and it stops at the first name that is not less than the
    // query.
    const auto found = std::lower_bound(order.begin(), order.end(), name,
                                        [](int c, const char *n) { return std::strcmp(kNames[c - 1], n) < 0; });
    // lower_bound can stop on a longer name. For "sse4" it lands on "sse4_1", which is not equal,
    // so the result is 0. Landing on end means the query sorts after every name. Constants start
    // at 1, which leaves 0 free to mean "not found".
    return found != order.end() && std::strcmp(kNames[*found - 1], name) == 0 ? *found : 0;
}

// An index past the end of machine.has reads as unset instead of going out of bounds. That covers
// an empty has before decoding, and constant 0, whose 0 - 1 wraps to the largest size_t.
bool sets(const cpuprobe_machine &machine, int constant) {
    const auto index = static_cast<std::size_t>(constant - 1);
    return index < machine.has.size() && machine.has[index];
}

}  // namespace

namespace cpuprobe::api {

// The result always has kFeatureCount entries, all false except those that a name in `features`
// matches. Unknown names are skipped, and a repeated name sets the same entry again.
// decode_machine stores the result as machine.has.
std::vector<bool> feature_set(const std::vector<std::string> &features) {
    std::vector<bool> set(kFeatureCount);
    for (const std::string &name : features) {
        if (const int constant = constant_of(name.c_str())) set[static_cast<std::size_t>(constant - 1)] = true;
    }
    return set;
}

}  // namespace cpuprobe::api

extern "C" {

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_has(const cpuprobe_machine *machine, cpuprobe_feature feature,
                                                          int *has) {
    // Because of name_of, an enum value outside 1..kFeatureCount is refused with
    // CPUPROBE_E_ARGUMENT rather than answered with 0. *has is left untouched on every error.
    if (!machine || !has || !name_of(feature)) return CPUPROBE_E_ARGUMENT;
    *has = sets(*machine, cpuprobe::api::as_int(feature)) ? 1 : 0;
    return CPUPROBE_OK;
}

// An unknown name gives CPUPROBE_E_NOT_FOUND, which is distinct from the CPUPROBE_E_ARGUMENT
// returned for null pointers. This lets a host tell a flag this library lacks from a misuse.
cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_has_named(const cpuprobe_machine *machine, const char *name,
                                                                int *has) {
    if (!machine || !name || !has) return CPUPROBE_E_ARGUMENT;
    const int constant = constant_of(name);
    if (!constant) return CPUPROBE_E_NOT_FOUND;
    *has = sets(*machine, constant) ? 1 : 0;
    return CPUPROBE_OK;
}

// This counts the names in info.features as decoding listed them, not the entries of has.
cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_feature_count(const cpuprobe_machine *machine, size_t *count) {
    if (!machine || !count) return CPUPROBE_E_ARGUMENT;
    *count = machine->info.features.size();
    return CPUPROBE_OK;
}

// The returned pointer points into the machine's own string, so it lasts until the machine is
// freed.
cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_feature(const cpuprobe_machine *machine, size_t index,
                                                              const char **name) {
    if (!machine || !name || index >= machine->info.features.size()) return CPUPROBE_E_ARGUMENT;
    *name = machine->info.features[index].c_str();
    return CPUPROBE_OK;
}

// The lookup runs before the null test, so an unknown constant and a null `name` both give
// CPUPROBE_E_ARGUMENT. The returned name is a literal from kNames and lasts for the program's
// life.
cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_feature_name(cpuprobe_feature feature, const char **name) {
    const char *found = name_of(feature);
    if (!found || !name) return CPUPROBE_E_ARGUMENT;
    *name = found;
    return CPUPROBE_OK;
}

// Matching is exact and case-sensitive because it uses strcmp, so "SSE2" is not found while "sse2"
// is.
cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_feature_from_name(const char *name, cpuprobe_feature *feature) {
    if (!name || !feature) return CPUPROBE_E_ARGUMENT;
    const int constant = constant_of(name);
    if (!constant) return CPUPROBE_E_NOT_FOUND;
    *feature = static_cast<cpuprobe_feature>(constant);
    return CPUPROBE_OK;
}

}  // extern "C"
