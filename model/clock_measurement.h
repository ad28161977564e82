// The TSC's rate as measured live: ProcSpeedCalc's answer and our own
// bracketed reading of the same second. Made by the live readers, shown by
// the reports.
#pragma once

#include <optional>

#include "model/tsc_samples.h"

namespace cpuprobe {

// The TSC rate as ProcSpeedCalc gave it, whether it was asked at all, and
// our own bracketed reading of the same second.
struct Measurement {
    enum class Status {
        not_measured,  // --no-clock, --raw or a saved dump
        unavailable,   // the DLL answered 0.0: no high-resolution performance counter
        measured,      // `mhz` holds the answer, whatever it is (a foreign DLL may give nan or inf)
    };
    Status status = Status::not_measured;
    float mhz = 0.0f;
    // From bursts of (counter, TSC, counter) readings just before and just
    // after ProcSpeedCalc's second (live/windows/tsc_sampler.h); empty when none
    // were taken (no rdtsc export, no counter) or they gave no estimate.
    std::optional<TscEstimate> bracketed;

    static Measurement from_dll(float answer) {
        return answer == 0.0f ? Measurement{Status::unavailable, 0.0f, std::nullopt}
                              : Measurement{Status::measured, answer, std::nullopt};
    }
};

}  // namespace cpuprobe
