#include "decode/names/naming.h"

#include <algorithm>
#include <string>

namespace cpuprobe::decode {
namespace {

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

std::optional<NameQuery> name_query(const Identity &id, const CpuInfo &info, const std::vector<Cache> &core_caches,
                                    bool by_core_type) {
    if (!id.signature_known) return std::nullopt;
    NameQuery q;
    q.vendor_id = id.vendor_id;
    q.family = id.signature.family;
    q.model = id.signature.model;
    q.stepping = id.signature.stepping;
    q.brand = info.brand;
    q.l2_kib = kib_at(core_caches, 2);
    q.l3_kib = kib_at(info.caches, 3);
    q.cores = info.cores;
    q.intel_hybrid = id.hybrid;
    if (!by_core_type) return q;
    if (id.hybrid) {
        q.intel_core_type = id.intel_core_type;
        q.intel_native_model = id.intel_native_model;
    }
    q.amd_core_type = id.amd_core_type;
    return q;
}

void assign_names(const Identity &first, const std::vector<const Identity *> &type_firsts, CpuInfo &info) {
    if (!first.signature_known) return;  // no signature, no names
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
