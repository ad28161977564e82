// What a processor is: its core microarchitecture ("Golden Cove", "Zen 4")
// and its codename ("Alder Lake-S", "Raphael"), from what CPUID says of it.
// Pure, and independent of the rest of the decode library: the caller puts
// the register values that decide into a NameQuery (docs/names.md).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cpuprobe::decode {

// What decides the names. Only the vendor and the signature are needed; each
// optional field left empty lets the rows it would decide between all stand,
// and a name they disagree on comes back empty.
struct NameQuery {
    std::string_view vendor_id;  // the twelve characters of leaf 0, as given: "GenuineIntel", "  Shanghai  "
    unsigned family = 0, model = 0, stepping = 0;  // displayed values, extended fields added
    std::string_view brand;                        // leaves 0x80000002-4, trimmed; empty when the processor has none

    std::optional<unsigned> l2_kib;  // one copy of the L2 cache serving the core asked about; 0 when there is none
    std::optional<unsigned> l3_kib;  // one copy of the L3 cache; 0 when there is none
    std::optional<unsigned> cores;   // cores in one package, of every type

    // On parts that mix kinds of cores, the kind asked about: the uarch is
    // that core's, the codename the package's. Give what the processor
    // reports (leaf 0x1A on Intel hybrid parts, 0x80000026 on AMD).
    std::optional<bool> intel_hybrid;            // leaf 7 EDX[15]; false: one kind of core, on the hybrid
                                                 // families' models the Core kind (the E-cores fused off)
    std::optional<uint8_t> intel_core_type;      // leaf 0x1A EAX[31:24]: 0x20 Atom, 0x40 Core
    std::optional<uint32_t> intel_native_model;  // leaf 0x1A EAX[23:0]: the core's generation (2 Crestmont, 3 Skymont)
    std::optional<uint8_t> amd_core_type;        // 0x80000026 subleaf 0 EBX[31:28]: 0 performance, 1 efficiency
};

struct ProcessorName {
    std::optional<std::string> uarch;     // the core's microarchitecture; empty when unknown, never a guess
    std::optional<std::string> codename;  // the die or product family; empty when unknown, never a guess
};

ProcessorName name_processor(const NameQuery &query);

}  // namespace cpuprobe::decode
