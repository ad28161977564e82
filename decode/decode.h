// Decoding CPUID answers into what a person or a program wants to know.
// Pure functions of the registers: no processor access, no I/O.
#pragma once

#include <optional>

#include "cpu_info.h"
#include "cpuid/source.h"
#include "dump/machine_dump.h"
#include "topology/machine_topology.h"

namespace cpuprobe::decode {

// One logical processor's view of the machine: counts only where its own
// leaves give them, `packages` empty.
CpuInfo decode(const CpuidSource &cpu);

// A machine: every logical processor of a dump, or every live one together
// with where the operating system places each (`os`, one entry per
// processor). Each is read through one CpuidView, each (leaf, subleaf) at
// most once.
CpuInfo decode(const MachineDump &machine, const std::optional<Placements> &os = std::nullopt);

}  // namespace cpuprobe::decode
