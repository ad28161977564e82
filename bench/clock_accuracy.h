// ProcSpeedCalc's accuracy against a reference TSC rate, its time beyond the
// second, and the agreement of concurrent calls, optionally under load.
#pragma once

#include <vector>

#include "cpuprobe.h"
#include "stats.h"

namespace bench {

struct ClockRun {
    std::vector<double> sequential_mhz;    // five calls one after another
    std::vector<double> beyond_second_ms;  // their wall time beyond 1 s, by the performance counter
    std::vector<double> concurrent_mhz;    // four calls at once
};

ClockRun measure_clock(CPUPROBE_PROCSPEEDCALC_FN proc_speed_calc);

// Spins one thread per processor until stopped, or by itself after a bound.
class BackgroundLoad {
public:
    explicit BackgroundLoad(double max_seconds);
    ~BackgroundLoad();
    unsigned threads() const { return static_cast<unsigned>(handles_.size()); }

private:
    std::vector<void *> handles_;
    volatile long stop_ = 0;
    long long deadline_ = 0;
    static unsigned long __stdcall spin(void *self);
};

}  // namespace bench
