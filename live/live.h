// The machine this code runs on, read live: what cpureport and the C API
// report. One interface, two implementations:
//   Windows (live/windows/): through cpuprobe.dll, loaded by full path; every
//     logical processor in every processor group read with the thread pinned
//     to it, placed as GetLogicalProcessorInformationEx places it; the clock
//     is ProcSpeedCalc's second bracketed by our TSC readings against
//     QueryPerformanceCounter.
//   Linux (live/linux/): the CPUID instruction itself; every logical
//     processor the kernel has online read with the thread pinned to it,
//     placed as sysfs places it (package, die, core), the offline ones
//     named; the clock is one second bracketed by our TSC readings against
//     CLOCK_MONOTONIC_RAW, beside the kernel's own figure.
// A processor the process may not run on (an affinity mask, a job object, a
// cgroup cpuset) is listed with its placement and no answers, so the machine
// is still counted whole.
#pragma once

#include <string>

#include "model/clock_measurement.h"
#include "model/machine.h"

namespace cpuprobe::live {

struct LiveOptions {
    // Windows: the full path of cpuprobe.dll (UTF-8); empty: cpuprobe.dll
    // beside the module that holds this code, so a program finds it beside
    // itself and a DLL built with this library beside that DLL. Ignored on
    // Linux, which needs no DLL.
    std::string probe_library;
    // False: only the processor the calling thread is on, without a
    // placement (one processor says nothing of the machine's shape).
    bool every_processor = true;
};

// Reads the machine into `out`. When no processor could be read with the
// thread moved to it, the one the thread is on is read instead, unplaced.
// False, with `error` set to one line naming the file and the reason, when
// cpuprobe.dll is missing, unusable, of the other bitness or lacks `cpuid`
// (Windows); Linux reads with the instruction and does not fail.
bool read_machine(const LiveOptions &options, Machine &out, std::string &error);

// Measures the TSC's rate over one second, on the calling thread. False,
// with `error` set, when cpuprobe.dll cannot be used or lacks ProcSpeedCalc
// (Windows). A measurement that gives no rate (no high-resolution counter,
// a TSC that stands still) is not a failure: `out` says so.
bool measure_clock(const LiveOptions &options, Measurement &out, std::string &error);

// Windows: cpuprobe.dll's version from its version resource ("3.0.5001.0"),
// "" when it has none or cannot be loaded. Linux: "" (no DLL).
std::string probe_library_version(const LiveOptions &options);

}  // namespace cpuprobe::live
