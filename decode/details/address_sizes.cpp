#include "decode/details/address_sizes.h"

#include "decode/details/leaf_access.h"
#include "model/bits.h"

namespace cpuprobe::decode {

std::optional<AddressSizes> address_sizes(const CpuidView &cpu, const Identity &id) {
    if (!answers(cpu, 0x80000008u)) return std::nullopt;
    const uint32_t eax = cpu.query(0x80000008u, 0).eax;
    AddressSizes sizes;
    sizes.physical_bits = bits(eax, 7, 0);
    sizes.linear_bits = bits(eax, 15, 8);
    if (sizes.physical_bits == 0) return std::nullopt;
    // GuestPhysAddrSize: 0 means the guest's width is physical_bits (APM).
    if (amd_extended_leaves(id.vendor) && bits(eax, 23, 16) != 0) sizes.guest_physical_bits = bits(eax, 23, 16);
    return sizes;
}

}  // namespace cpuprobe::decode
