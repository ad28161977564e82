// What both platforms' read_machine do when the thread could be moved to no
// processor at all (a system that refuses every affinity change): the one
// the thread is on is read instead, so there is always a report.
#pragma once

#include <algorithm>

#include "model/machine.h"

namespace cpuprobe::live {

inline bool none_read(const Machine &machine) {
    return std::all_of(machine.processors.begin(), machine.processors.end(),
                       [](const LogicalProcessor &p) { return p.cpuid.empty(); });
}

}  // namespace cpuprobe::live
