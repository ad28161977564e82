#include "decode.h"

#include <set>
#include <utility>

#include "caches.h"
#include "feature_flags.h"
#include "identity.h"

namespace cpuprobe::decode {
namespace {

constexpr uint32_t kInvariantTscBit = 1u << 8;  // leaf 0x80000007 EDX

}  // namespace

CpuInfo decode(const CpuidSource &source) {
    const CpuidView cpu(source);
    CpuInfo info;
    const Registers leaf0 = cpu.query(0, 0);
    info.max_leaf = cpu.max_leaf();
    info.vendor_id = register_text(leaf0.ebx, leaf0.edx, leaf0.ecx);
    info.vendor = vendor_name(info.vendor_id);
    info.max_extended_leaf = cpu.max_extended_leaf();
    if (info.max_leaf >= 1) {
        const Signature s = decode_signature(cpu.query(1, 0).eax);
        info.family = s.family;
        info.model = s.model;
        info.stepping = s.stepping;
    }
    info.hypervisor = hypervisor_name(cpu);
    info.brand = brand_string(cpu);
    info.logical_processors = logical_processors_per_package(cpu);
    info.invariant_tsc = cpu.query(0x80000007u, 0).edx & kInvariantTscBit;
    info.caches = decode_caches(cpu);
    info.features = decode_features(cpu);
    return info;
}

CpuInfo decode(const MachineDump &machine, const std::optional<OsTopology> &os) {
    if (machine.processors.empty()) return {};
    CpuInfo info = decode(machine.processors.front().cpuid);
    if (os && !os->processors.empty()) {
        std::set<unsigned> packages;
        std::set<std::pair<unsigned, unsigned>> cores;
        for (const OsProcessor &p : os->processors) {
            packages.insert(p.package);
            cores.insert({p.package, p.core});
        }
        const auto count = static_cast<unsigned>(packages.size());
        info.packages = count;
        info.logical_processors = static_cast<unsigned>(os->processors.size()) / count;
        info.cores = static_cast<unsigned>(cores.size()) / count;
    }
    return info;
}

}  // namespace cpuprobe::decode
