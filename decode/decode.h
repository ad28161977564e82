// Decoding CPUID answers into what a person or a program wants to know.
// Pure functions of the registers: no processor access, no I/O.
#pragma once

#include "model/cpu_info.h"
#include "model/machine.h"
#include "model/registers.h"

namespace cpuprobe::decode {

// One logical processor's view of the machine: counts only where its own
// leaves declare them or give their maximum, `packages` empty.
CpuInfo decode(const CpuidSource &cpu);

// A machine: every logical processor of a dump, or every live one. Where
// every processor listed, read or not, carries the operating system's
// placement, that placement is the machine's shape, and processors out of
// reach take their caches from one on their core (or, where cores are all
// alike, any). Else a dump that holds every logical processor its machine
// had is placed by its APIC IDs (topology/machine_topology.h), and any other
// counts by what its first processor declares. Each is read through one
// CpuidView, each (leaf, subleaf) at most once.
CpuInfo decode(const Machine &machine);

}  // namespace cpuprobe::decode
