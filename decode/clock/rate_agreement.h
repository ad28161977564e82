// Whether two figures for the TSC's rate agree within what each can tell:
// the bracketed measurement against ProcSpeedCalc's answer for the same
// second (a preemption inside its second shows as a disagreement), or
// against the rate the processor declares (a TSC that does not run at its
// nominal rate, or a reference counter that does not run at its own).
#pragma once

#include <cstdint>

namespace cpuprobe::decode {

// What ProcSpeedCalc's answer can tell, in ppm: its second is known to a
// counter tick at its start and up to two at its end, and its float to half
// a step. A preemption inside the second is not in it: that is what a
// comparison is for.
double proc_speed_calc_ppm(float mhz, uint64_t counter_hz);

// What a declared rate can tell, in ppm: half a kHz, the unit of the
// coarsest declaration (the hypervisor's leaf 0x40000010).
double declared_rate_ppm(double mhz);

struct RateComparison {
    double offset_ppm = 0;   // (rate / reference - 1), in ppm
    bool disagrees = false;  // the offset is beyond both uncertainties together
};

// Not a number anywhere disagrees.
RateComparison compare_rates(double mhz, double mhz_ppm, double reference_mhz, double reference_ppm);

}  // namespace cpuprobe::decode
