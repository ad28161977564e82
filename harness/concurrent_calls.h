// ProcSpeedCalc called from several threads at once, as a host that measures
// on many threads does. Handed the export, so the host tests and the
// benchmark share it whichever way each loads the DLL.
#pragma once

#include <cstddef>
#include <vector>

#include "cpuprobe.h"

namespace cpuprobe::harness {

// Starts `threads` threads, releases them together so their one-second
// windows overlap, and returns each one's result in thread order. Fewer
// results than threads means some could not be started: callers check.
std::vector<float> call_proc_speed_calc_concurrently(CPUPROBE_PROCSPEEDCALC_FN proc_speed_calc, std::size_t threads);

}  // namespace cpuprobe::harness
