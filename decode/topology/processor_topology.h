// What one logical processor's CPUID says of where it sits: its APIC ID, how
// the ID splits into thread, core and package fields, the counts of its core
// and package that the vendor's topology leaves declare, and, on parts
// without leaf 0xB, the maximum numbers of IDs the package reserves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decode/identity/identity.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

struct ProcessorTopology {
    std::optional<uint32_t> apic_id;
    std::optional<unsigned> smt_shift;      // low APIC ID bits that number the logical processors of a core
    std::optional<unsigned> package_shift;  // low APIC ID bits that number the logical processors of a package

    // Declared by the topology leaves (0x1F/0xB, 0x80000008, 0x8000001E), or
    // by a package that says it holds one logical processor (no HTT).
    std::optional<unsigned> threads_per_core;  // in this processor's core
    std::optional<unsigned> cores_per_package;
    std::optional<unsigned> logical_per_package;
    // The declared counts are the package's enabled processors, as AMD and
    // Hygon document theirs and as a package without HTT has one; Intel's
    // leaf 0xB counts the package as shipped (a Pentium Gold G5400, 2 cores
    // and 4 threads enabled, declares 8), so that a dump may hold fewer.
    bool declared_as_enabled = false;

    // Parts without leaf 0xB: the maximum numbers of logical processor IDs
    // (leaf 1 EBX[23:16]) and core IDs (leaf 4 EAX[31:26] + 1) the package
    // reserves. Linux takes them as the counts; they bound the true ones.
    std::optional<unsigned> max_logical_ids;
    std::optional<unsigned> max_core_ids;

    std::optional<unsigned> cores_per_compute_unit;  // AMD family 15h
    std::optional<unsigned> nodes_per_package;       // AMD: dies in the package
    // AMD before Zen, with several nodes: which node (die) this processor's
    // core is on, unique in its package (0x8000001E ECX[7:0], or on family
    // 10h the run of the package's IDs it falls in).
    std::optional<unsigned> node_id;
};

// AMD and Hygon: the nodes (dies) in a package, as 0x8000001E declares them,
// or as family 10h and the older single-die parts are known to be; empty
// where the count lives only in an MSR.
std::optional<unsigned> amd_nodes_per_package(const CpuidView &cpu, const Identity &id);

// On hybrid parts (Identity::hybrid) no core count follows from one core's
// number of threads. Without leaf 1 nothing is known. What a dump left out
// that the processor's leaves announce is added to `warnings`, a line each.
ProcessorTopology processor_topology(const CpuidView &cpu, const Identity &id, std::vector<std::string> &warnings);

}  // namespace cpuprobe::decode
