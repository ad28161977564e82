// Rates the processor declares about itself, as opposed to measured ones:
// the TSC's nominal rate (Intel's leaf 0x15, or a hypervisor's leaf
// 0x40000010) and the base, maximum and bus clocks of Intel's leaf 0x16.
// A crystal runs within its tolerance of its nominal frequency, so the TSC
// may run a few tens of ppm off what is declared here.
#pragma once

#include <optional>
#include <string>

#include "decode/identity/identity.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

// Where a nominal TSC rate comes from.
inline constexpr const char kFromLeaf15[] = "cpuid 15h";
inline constexpr const char kFromLeaf15AndModelCrystal[] = "cpuid 15h + model crystal";
inline constexpr const char kFromHypervisorLeaf[] = "hypervisor 40000010h";

struct DeclaredRates {
    std::optional<double> tsc_nominal_mhz;
    std::optional<std::string> tsc_nominal_source;       // one of the three above; empty with the rate
    std::optional<unsigned> base_mhz, max_mhz, bus_mhz;  // leaf 0x16; empty where it says 0
};

// A hypervisor's leaf 0x40000010 wins where it reaches that far: it
// describes the guest's TSC, which the hypervisor may scale, while leaf 0x15
// describes the host's crystal. Leaves 0x15 and 0x16 are read on Intel only:
// AMD does not define them, and Zhaoxin parts that reach leaf 0x1F answer
// both with zeros.
DeclaredRates declared_rates(const CpuidView &cpu, const Identity &id);

}  // namespace cpuprobe::decode
