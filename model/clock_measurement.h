// The TSC's rate as measured live: our own bracketed reading of one second
// against the system's reference clock, ProcSpeedCalc's answer for the same
// second (Windows), and the kernel's own figure (Linux). Made by the live
// readers (live/live.h), shown by the reports.
#pragma once

#include <optional>
#include <string>

#include "model/tsc_samples.h"

namespace cpuprobe {

// The kernel's own figure for the TSC's rate, and where it was found.
struct KernelTscRate {
    double mhz = 0;      // to the kHz the kernel keeps it in (tsc_khz)
    std::string source;  // "sysfs tsc_freq_khz", "kernel log: refined calibration", ... (docs/cpureport.md)
};

struct Measurement {
    // ProcSpeedCalc's answer: whether it was asked at all, and what it said.
    enum class Status {
        not_measured,  // --no-clock, --raw, a saved dump, or Linux (no cpuprobe.dll there)
        unavailable,   // the DLL answered 0.0: no high-resolution performance counter
        measured,      // `mhz` holds the answer, whatever it is (a foreign DLL may give nan or inf)
    };
    Status status = Status::not_measured;
    float mhz = 0.0f;

    // The clock our bracketed readings were taken against.
    enum class Reference {
        none,                 // no reading was taken
        performance_counter,  // Windows: QueryPerformanceCounter
        monotonic_raw,        // Linux: clock_gettime(CLOCK_MONOTONIC_RAW), free of NTP's slewing
    };
    Reference reference = Reference::none;
    // From bursts of (reference, TSC, reference) readings just before and
    // just after the measured second (live/tsc_burst.h); empty when none
    // were taken (no rdtsc export, no counter) or they gave no estimate.
    std::optional<TscEstimate> bracketed;

    // Linux: the rate the kernel settled on for the TSC at boot, where it
    // says so (live/linux/kernel_tsc_rate.h); empty elsewhere.
    std::optional<KernelTscRate> kernel;

    // The clock `bracketed` was measured against, by the name its API gives
    // it: "QueryPerformanceCounter", "CLOCK_MONOTONIC_RAW"; "" for none.
    static const char *reference_clock_name(Reference reference) {
        switch (reference) {
            case Reference::performance_counter: return "QueryPerformanceCounter";
            case Reference::monotonic_raw: return "CLOCK_MONOTONIC_RAW";
            case Reference::none: break;
        }
        return "";
    }

    static Measurement from_dll(float answer) {
        Measurement m;
        m.status = answer == 0.0f ? Status::unavailable : Status::measured;
        if (m.status == Status::measured) m.mhz = answer;
        return m;
    }
};

}  // namespace cpuprobe
