// What one logical processor's CPUID says of where it sits: its APIC ID, how
// the ID splits into thread, core and package fields, and the counts of its
// core and package that the vendor documents as counts. Fields that give only
// a maximum number of IDs (leaf 1 EBX[23:16], leaf 4 EAX[31:26] on Intel)
// bound the ID fields but are never taken as counts.
#pragma once

#include <cstdint>
#include <optional>

#include "cpuid/view.h"
#include "identity/identity.h"

namespace cpuprobe::decode {

struct ProcessorTopology {
    std::optional<uint32_t> apic_id;
    std::optional<unsigned> smt_shift;      // low APIC ID bits that number the logical processors of a core
    std::optional<unsigned> package_shift;  // low APIC ID bits that number the logical processors of a package
    bool exact_package_count = false;       // logical_per_package counts rather than bounds the package

    std::optional<unsigned> threads_per_core;  // in this processor's core
    std::optional<unsigned> cores_per_package;
    std::optional<unsigned> logical_per_package;
    std::optional<unsigned> cores_per_compute_unit;  // AMD family 15h
    std::optional<unsigned> nodes_per_package;       // AMD: dies in the package
};

// `hybrid`: cores of this package differ (leaf 7 EDX bit 15), so no core
// count follows from one core's number of threads.
ProcessorTopology processor_topology(const CpuidView &cpu, const Identity &id, bool hybrid);

}  // namespace cpuprobe::decode
