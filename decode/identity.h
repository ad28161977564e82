// Who made the processor and what it is: vendor, signature, brand, hypervisor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cpuid_view.h"

namespace cpuprobe::decode {

enum class Vendor { intel, amd, hygon, centaur, zhaoxin, via, other };

// The twelve characters of EBX, EDX, ECX (leaf 0 order), NULs dropped.
std::string register_text(uint32_t first, uint32_t second, uint32_t third);

Vendor vendor_of(const std::string &vendor_id);
// "Intel", "AMD", ...; for other vendors the vendor string itself, trimmed.
std::string vendor_name(const std::string &vendor_id);

// Family, model and stepping from leaf 1's EAX, with the extended fields
// added as the vendors specify (family 0xF adds the extended family; families
// 6 and up add the extended model).
struct Signature {
    unsigned family, model, stepping;
};
Signature decode_signature(uint32_t leaf1_eax);

// Who made the processor and which one it is: what decoders that follow
// vendor- or family-specific rules need first.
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

std::string trim(const std::string &text);

}  // namespace cpuprobe::decode
