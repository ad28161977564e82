#include "identity/identity.h"

#include "cpuid/bits.h"

namespace cpuprobe::decode {

Signature decode_signature(uint32_t eax) {
    const unsigned base_family = bits(eax, 11, 8);
    const unsigned base_model = bits(eax, 7, 4);
    Signature s{};
    s.stepping = bits(eax, 3, 0);
    s.family = base_family == 0xF ? base_family + bits(eax, 27, 20) : base_family;
    s.model = base_family >= 0x6 ? base_model + (bits(eax, 19, 16) << 4) : base_model;
    return s;
}

Identity identify(const CpuidView &cpu) {
    Identity id;
    id.vendor = vendor_of(vendor_id(cpu.query(0, 0)));
    if (has_leaf1(cpu)) {
        id.signature = decode_signature(cpu.query(1, 0).eax);
        id.signature_known = true;
    }
    return id;
}

bool has_leaf1(const CpuidView &cpu) { return cpu.max_leaf() >= 1 && cpu.holds(1); }

std::string brand_string(const CpuidView &cpu) {
    if (cpu.readable_max(LeafRange::extended) < 0x80000004u) return {};
    std::string brand;
    for (uint32_t leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf) {
        const Registers r = cpu.query(leaf, 0);
        for (uint32_t word : {r.eax, r.ebx, r.ecx, r.edx}) {
            for (int i = 0; i < 4; ++i) brand.push_back(static_cast<char>(word >> (8 * i)));
        }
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
