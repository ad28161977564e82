// A machine's CPUID answers as read from a file or from the live processors:
// one section per logical processor read.
#pragma once

#include <string>
#include <vector>

#include "recorded_cpuid.h"

namespace cpuprobe::decode {

struct ProcessorDump {
    std::string label;  // how the source names this logical processor, e.g. "cpu 3"
    RecordedCpuid cpuid;
    unsigned number = 0;  // the source's number for it: 3 for "[cpu 3]" or "Logical CPU #3"
};

struct MachineDump {
    std::vector<ProcessorDump> processors;
};

}  // namespace cpuprobe::decode
