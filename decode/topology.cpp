#include "topology.h"

#include "identity.h"

namespace cpuprobe::decode {
namespace {

constexpr uint32_t kHyperThreadingBit = 1u << 28;  // leaf 1 EDX

}  // namespace

std::optional<unsigned> logical_processors_per_package(const CpuidView &cpu) {
    if (cpu.max_leaf() < 1) return std::nullopt;
    // Leaf 0xB: the level of type 2 (core) counts the logical processors of a package.
    if (cpu.query(0xB, 0).ebx != 0) {
        for (uint32_t sub = 0; sub < 8; ++sub) {
            const Registers r = cpu.query(0xB, sub);
            const unsigned type = (r.ecx >> 8) & 0xFF;
            if (type == 0) break;
            if (type == 2) return r.ebx & 0xFFFF;
        }
    }
    const Registers leaf0 = cpu.query(0, 0);
    const Vendor vendor = vendor_of(register_text(leaf0.ebx, leaf0.edx, leaf0.ecx));
    if ((vendor == Vendor::amd || vendor == Vendor::hygon) && cpu.max_extended_leaf() >= 0x80000008u) {
        return (cpu.query(0x80000008u, 0).ecx & 0xFF) + 1;
    }
    const Registers leaf1 = cpu.query(1, 0);
    if (leaf1.edx & kHyperThreadingBit) return (leaf1.ebx >> 16) & 0xFF;
    return 1;
}

}  // namespace cpuprobe::decode
