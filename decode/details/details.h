// What one logical processor's leaves say beyond identity, caches and
// flags (model/cpu_details.h), each part from its own file of this wing:
// address_sizes, tlbs, xsave, vector_units, pmu, security, rdt, trace,
// monitor, power.
#pragma once

#include "decode/identity/identity.h"
#include "model/cpu_details.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

CpuDetails decode_details(const CpuidView &cpu, const Identity &id);

}  // namespace cpuprobe::decode
