// Decoding CPUID answers into what a person or a program wants to know.
// Pure functions of the registers: no processor access, no I/O.
#pragma once

#include <optional>

#include "cpu_info.h"
#include "cpuid_source.h"
#include "dump.h"
#include "topology.h"

namespace cpuprobe::decode {

// One logical processor's view of the machine: counts only where its own
// leaves give them, `packages` empty.
CpuInfo decode(const CpuidSource &cpu);

// A machine: every section of a dump, or every live logical processor
// together with what the operating system reports. Each section is read
// through one CpuidView, each (leaf, subleaf) at most once.
CpuInfo decode(const MachineDump &machine, const std::optional<OsTopology> &os = std::nullopt);

}  // namespace cpuprobe::decode
