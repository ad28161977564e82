// ProcSpeedCalc's accuracy against a reference TSC rate, its time beyond the
// second, and the agreement of concurrent calls, optionally under load; and
// the bracketed rate cpureport takes around ProcSpeedCalc's second.
#pragma once

#include <cstdint>
#include <vector>

#include "cpuprobe.h"
#include "stats.h"

namespace bench {

struct ClockRun {
    std::vector<double> sequential_mhz;    // five calls one after another
    std::vector<double> beyond_second_ms;  // their wall time beyond 1 s, by the performance counter
    std::vector<double> concurrent_mhz;    // four calls at once
};

ClockRun run_proc_speed_calc(CPUPROBE_PROCSPEEDCALC_FN proc_speed_calc);

// Runs as cpureport measures: a burst of bracketed readings, ProcSpeedCalc,
// a burst. NaN where the readings gave no estimate.
struct BracketedRun {
    std::vector<double> bracketed_mhz;
    std::vector<double> bound_ppm;            // the bound each estimate states
    std::vector<double> proc_speed_calc_mhz;  // the same seconds, by the DLL
};

BracketedRun measure_bracketed(CPUPROBE_RDTSC_FN rdtsc, CPUPROBE_PROCSPEEDCALC_FN proc_speed_calc, int runs);

// Spins one thread per processor until stopped, or by itself after a bound.
class BackgroundLoad {
public:
    explicit BackgroundLoad(double max_seconds);
    ~BackgroundLoad();
    unsigned threads() const { return static_cast<unsigned>(handles_.size()); }

private:
    std::vector<void *> handles_;
    volatile long stop_ = 0;
    uint64_t deadline_ = 0;
    static unsigned long __stdcall spin(void *self);
};

}  // namespace bench
