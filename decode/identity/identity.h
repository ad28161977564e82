// Who made a logical processor and which one it is: worked out once per
// processor, from the view that read it, and handed to every decoder that
// follows a vendor-, family- or core-specific rule. Its brand and its
// hypervisor, which the processor as a whole reports once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/cpuid_view.h"
#include "model/signature.h"
#include "model/vendor.h"

namespace cpuprobe::decode {

// AMD's core types are numbered above Intel's (0x80000026 EBX[31:28] plus
// this), so that one number tells every kind of core apart.
constexpr unsigned kAmdCoreType = 0x100;

struct Identity {
    std::string vendor_id;  // leaf 0's twelve characters, as given
    Vendor vendor = Vendor::other;
    // Zeros, and `signature_known` false, when the processor has no leaf 1
    // or a dump leaves it out: no rule keyed on a family matches then.
    Signature signature{};
    bool signature_known = false;

    // The package mixes kinds of cores: Intel's leaf 7 EDX bit 15, or AMD's
    // heterogeneous cores, 0x80000026 subleaf 0 EAX bit 30 (as Linux reads it).
    bool hybrid = false;
    // The kind of core this logical processor belongs to, as its vendor
    // reports it: Intel's leaf 0x1A EAX[31:24] (0x20 Atom, 0x40 Core) with
    // the native model ID, the core's generation, in EAX[23:0], where that
    // leaf answers anything; AMD's 0x80000026 EBX[31:28] (0 performance, 1
    // efficiency) where AMD or Hygon reaches that leaf.
    std::optional<uint8_t> intel_core_type;
    std::optional<uint32_t> intel_native_model;
    std::optional<uint8_t> amd_core_type;

    // On hybrid parts, the kind of core as one number: AMD's type plus
    // kAmdCoreType where AMD reports one, else Intel's (0 when leaf 0x1A is
    // empty). 0 on parts with one kind of core.
    unsigned core_type() const;
};

Identity identify(const CpuidView &cpu);

// Leaf 1 is there to read: within the highest basic leaf, and held by the
// source (a dump may lack it).
bool has_leaf1(const CpuidView &cpu);

// Leaves 0x80000002-4, NUL-terminated, blanks trimmed; empty when absent.
std::string brand_string(const CpuidView &cpu);

// Whether the processor says it runs under a hypervisor: leaf 1 ECX bit 31,
// from a vendor that defines it (model/vendor.h).
bool hypervisor_present(const CpuidView &cpu);

// The hypervisor's vendor text from leaf 0x40000000, trimmed; empty when
// none runs the processor, or one does but its leaf gives no text.
std::optional<std::string> hypervisor_name(const CpuidView &cpu);

}  // namespace cpuprobe::decode
