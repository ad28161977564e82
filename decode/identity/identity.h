// Who made the processor and which one it is: vendor, signature, brand,
// hypervisor. What decoders that follow vendor- or family-specific rules
// need first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cpuid/vendor.h"
#include "cpuid/view.h"

namespace cpuprobe::decode {

// Family, model and stepping from leaf 1's EAX, with the extended fields
// added as the vendors specify (family 0xF adds the extended family; families
// 6 and up add the extended model).
struct Signature {
    unsigned family, model, stepping;
};
Signature decode_signature(uint32_t leaf1_eax);

struct Identity {
    Vendor vendor = Vendor::other;
    Signature signature{};
};
Identity identify(const CpuidView &cpu);

// Leaves 0x80000002-4, NUL-terminated, blanks trimmed; empty when absent.
std::string brand_string(const CpuidView &cpu);

// The hypervisor's vendor text from leaf 0x40000000, trimmed; empty when the
// processor does not say that it runs under one.
std::optional<std::string> hypervisor_name(const CpuidView &cpu);

}  // namespace cpuprobe::decode
