#include "naming.h"

#include <algorithm>
#include <string>

#include "core_types.h"
#include "cpuid/bits.h"
#include "identity/identity.h"

namespace cpuprobe::decode {
namespace {

// 0x80000026 subleaf 0 EBX[31:28]: AMD's core type, 0 performance, 1 efficiency.
constexpr unsigned kAmdCoreTypeHigh = 31, kAmdCoreTypeLow = 28;
// Leaf 0x1A EAX: Intel's core type in [31:24] (20h Atom, 40h Core), the
// native model ID, the core's generation, in [23:0].
constexpr unsigned kIntelCoreTypeHigh = 31, kIntelCoreTypeLow = 24, kNativeModelHigh = 23;

// One copy of the unified cache at `level`, in KiB: 0 when the caches are
// known and hold none, empty when nothing is known of caches.
std::optional<unsigned> kib_at(const std::vector<Cache> &caches, unsigned level) {
    if (caches.empty()) return std::nullopt;
    for (const Cache &c : caches) {
        if (c.level == level && c.type == CacheType::unified) return static_cast<unsigned>(c.size_bytes / 1024);
    }
    return 0u;
}

}  // namespace

std::optional<NameQuery> name_query(const CpuidView &cpu, const CpuInfo &info, const std::vector<Cache> &core_caches,
                                    bool by_core_type) {
    if (cpu.max_leaf() < 1) return std::nullopt;
    const Signature s = identify(cpu).signature;
    NameQuery q;
    q.vendor_id = info.vendor_id;
    q.family = s.family;
    q.model = s.model;
    q.stepping = s.stepping;
    q.brand = info.brand;
    q.l2_kib = kib_at(core_caches, 2);
    q.l3_kib = kib_at(info.caches, 3);
    q.cores = info.cores;
    q.intel_hybrid = is_hybrid(cpu);
    if (!by_core_type) return q;
    if (*q.intel_hybrid && cpu.max_leaf() >= 0x1A) {
        const uint32_t eax = cpu.query(0x1A, 0).eax;
        if (eax != 0) {
            q.intel_core_type = static_cast<uint8_t>(bits(eax, kIntelCoreTypeHigh, kIntelCoreTypeLow));
            q.intel_native_model = bits(eax, kNativeModelHigh, 0);
        }
    }
    if (cpu.readable_max(LeafRange::extended) >= 0x80000026u) {
        q.amd_core_type = static_cast<uint8_t>(bits(cpu.query(0x80000026u, 0).ebx, kAmdCoreTypeHigh, kAmdCoreTypeLow));
    }
    return q;
}

void assign_names(const CpuidView &first, const std::vector<const CpuidView *> &type_firsts, CpuInfo &info) {
    if (first.max_leaf() < 1) return;  // no signature, no names
    if (type_firsts.empty() || type_firsts.size() != info.core_types.size()) {
        // One kind of core, or kinds decoding could not tell apart: a core
        // type would pick one kind's name for all.
        const std::optional<NameQuery> q = name_query(first, info, info.caches, false);
        if (!q) return;
        const ProcessorName names = name_processor(*q);
        info.uarch = names.uarch;
        info.codename = names.codename;
        return;
    }
    // Each kind of core its own uarch; the package's codename is the one
    // every kind's query gives, and the uarch all of theirs joined.
    std::vector<std::string> uarches;  // each once, in the order of the core types
    bool every_uarch = true, codenames_agree = true;
    std::optional<std::string> codename;
    for (std::size_t i = 0; i < type_firsts.size(); ++i) {
        CoreType &type = info.core_types[i];
        const std::optional<NameQuery> q = name_query(*type_firsts[i], info, type.caches, true);
        const ProcessorName names = q ? name_processor(*q) : ProcessorName{};
        type.uarch = names.uarch;
        if (i == 0) codename = names.codename;
        codenames_agree = codenames_agree && names.codename == codename;
        if (!names.uarch) {
            every_uarch = false;
        } else if (std::find(uarches.begin(), uarches.end(), *names.uarch) == uarches.end()) {
            uarches.push_back(*names.uarch);
        }
    }
    if (every_uarch && !uarches.empty()) {
        std::string joined;
        for (const std::string &u : uarches) joined += (joined.empty() ? "" : " + ") + u;
        info.uarch = joined;
    }
    if (codenames_agree) info.codename = codename;
}

}  // namespace cpuprobe::decode
