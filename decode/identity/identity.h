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

// `signature` is zeros, and `signature_known` false, when the processor has
// no leaf 1 or a dump leaves it out: no rule keyed on a family matches then.
struct Identity {
    Vendor vendor = Vendor::other;
    Signature signature{};
    bool signature_known = false;
};
Identity identify(const CpuidView &cpu);

// Leaf 1 is there to read: within the highest basic leaf, and held by the
// source (a dump may lack it).
bool has_leaf1(const CpuidView &cpu);

// Leaves 0x80000002-4, NUL-terminated, blanks trimmed; empty when absent.
std::string brand_string(const CpuidView &cpu);

// Whether the processor says it runs under a hypervisor: leaf 1 ECX bit 31,
// from a vendor that defines it (cpuid/vendor.h).
bool hypervisor_present(const CpuidView &cpu);

// The hypervisor's vendor text from leaf 0x40000000, trimmed; empty when
// none runs the processor, or one does but its leaf gives no text.
std::optional<std::string> hypervisor_name(const CpuidView &cpu);

}  // namespace cpuprobe::decode
