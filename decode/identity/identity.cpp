#include "decode/identity/identity.h"

#include "model/ascii.h"
#include "model/bits.h"

namespace cpuprobe::decode {
namespace {

constexpr unsigned kHybridBit = 15;                 // leaf 7 EDX: the package mixes kinds of cores
constexpr uint32_t kCoreTypeLeaf = 0x1A;            // Intel's native model ID enumeration
constexpr uint32_t kAmdTopologyLeaf = 0x80000026u;  // AMD's extended topology, one subleaf per level
constexpr unsigned kAmdHeterogeneousBit = 30;       // its EAX: the level's cores are not all alike

bool amd_topology_leaf(const CpuidView &cpu) {
    return amd_like(cpu.vendor()) && cpu.max_extended_leaf() >= kAmdTopologyLeaf;
}

}  // namespace

unsigned Identity::core_type() const {
    if (!hybrid) return 0;
    if (amd_core_type) return kAmdCoreType + *amd_core_type;
    return intel_core_type.value_or(0);
}

Identity identify(const CpuidView &cpu) {
    Identity id;
    id.vendor_id = cpu.vendor_id();
    id.vendor = cpu.vendor();
    if (has_leaf1(cpu)) {
        id.signature = decode_signature(cpu.query(1, 0).eax);
        id.signature_known = true;
    }
    const bool amd_topology = amd_topology_leaf(cpu);
    id.hybrid = (cpu.max_leaf() >= 7 && bit(cpu.query(7, 0).edx, kHybridBit)) ||
                (amd_topology && bit(cpu.query(kAmdTopologyLeaf, 0).eax, kAmdHeterogeneousBit));
    if (cpu.max_leaf() >= kCoreTypeLeaf) {
        const uint32_t eax = cpu.query(kCoreTypeLeaf, 0).eax;
        if (eax != 0) {
            id.intel_core_type = static_cast<uint8_t>(bits(eax, 31, 24));
            id.intel_native_model = bits(eax, 23, 0);
        }
    }
    if (amd_topology) id.amd_core_type = static_cast<uint8_t>(bits(cpu.query(kAmdTopologyLeaf, 0).ebx, 31, 28));
    return id;
}

bool has_leaf1(const CpuidView &cpu) { return cpu.max_leaf() >= 1 && cpu.holds(1); }

std::string brand_string(const CpuidView &cpu) {
    if (cpu.readable_max(LeafRange::extended) < 0x80000004u) return {};
    std::string brand;
    for (uint32_t leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf) {
        const Registers r = cpu.query(leaf, 0);
        brand += register_bytes({r.eax, r.ebx, r.ecx, r.edx});
    }
    const auto nul = brand.find('\0');
    if (nul != std::string::npos) brand.resize(nul);
    return trim(brand);
}

bool hypervisor_present(const CpuidView &cpu) { return cpu.present(LeafRange::hypervisor); }

std::optional<std::string> hypervisor_name(const CpuidView &cpu) {
    if (!hypervisor_present(cpu)) return std::nullopt;
    // Read whatever 0x40000000 reports as its highest leaf: early KVM answered 0.
    const Registers hv = cpu.query(0x40000000u, 0);
    std::string name = trim(register_text(hv.ebx, hv.ecx, hv.edx));
    if (name.empty()) return std::nullopt;
    return name;
}

}  // namespace cpuprobe::decode
