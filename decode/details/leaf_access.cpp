#include "decode/details/leaf_access.h"

namespace cpuprobe::decode {

bool answers(const CpuidView &cpu, uint32_t leaf) {
    const auto range = static_cast<LeafRange>(leaf & 0xFFFF0000u);
    switch (range) {
        case LeafRange::basic:
        case LeafRange::hypervisor:
        case LeafRange::extended:
        case LeafRange::transmeta:
        case LeafRange::centaur: break;
        default: return false;
    }
    if (!cpu.present(range) || leaf > cpu.readable_max(range)) return false;
    return cpu.holds(leaf);
}

}  // namespace cpuprobe::decode
