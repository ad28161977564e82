// A live measurement of the TSC's rate, as the reports show it.
#include <cmath>

#include "api/src/handles.h"

extern "C" {

// Both out pointers are optional, so a caller may ask for the estimate alone or the bound alone;
// the C++ Clock makes two separate calls this way and gets the same status from each.
cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_clock_tsc_mhz(const cpuprobe_clock *clock, double *mhz,
                                                            double *bound_ppm) {
    // Only a null clock is an argument error here; null out pointers are not.
    if (!clock) return CPUPROBE_E_ARGUMENT;
    const auto &estimate = clock->measurement.bracketed;
    // With no bracketed estimate the call reports UNKNOWN, and neither out value is written.
    if (!estimate) return CPUPROBE_UNKNOWN;
    if (mhz) *mhz = estimate->mhz;
    if (bound_ppm) *bound_ppm = estimate->uncertainty_ppm;
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_clock_proc_speed_calc(const cpuprobe_clock *clock, double *mhz) {
    // Unlike cpuprobe_clock_tsc_mhz, the out pointer is required here.
    if (!clock || !mhz) return CPUPROBE_E_ARGUMENT;
    const cpuprobe::Measurement &m = clock->measurement;
    // A foreign DLL may answer nan or inf: that is no rate.
    if (m.status != cpuprobe::Measurement::Status::measured || !std::isfinite(m.mhz)) return CPUPROBE_UNKNOWN;
    *mhz = static_cast<double>(m.mhz);
    return CPUPROBE_OK;
}

// Reports UNKNOWN when the measurement used no reference clock; otherwise the name comes from
// Measurement::reference_clock_name.
cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_clock_reference(const cpuprobe_clock *clock, const char **reference) {
    if (!clock || !reference) return CPUPROBE_E_ARGUMENT;
    const cpuprobe::Measurement &m = clock->measurement;
    if (m.reference == cpuprobe::Measurement::Reference::none) return CPUPROBE_UNKNOWN;
    *reference = cpuprobe::Measurement::reference_clock_name(m.reference);
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_clock_kernel_mhz(const cpuprobe_clock *clock, double *mhz,
                                                               const char **source) {
    if (!clock) return CPUPROBE_E_ARGUMENT;
    const auto &kernel = clock->measurement.kernel;
    if (!kernel) return CPUPROBE_UNKNOWN;
    if (mhz) *mhz = kernel->mhz;
    // The source string belongs to the clock, so this pointer stays usable only until
    // cpuprobe_clock_free.
    if (source) *source = kernel->source.c_str();
    return CPUPROBE_OK;
}

// Deleting a null clock does nothing; every pointer the kernel accessor handed out goes with it.
void CPUPROBE_DECODE_CALL cpuprobe_clock_free(cpuprobe_clock *clock) { delete clock; }

}  // extern "C"
