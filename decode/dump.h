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
};

struct MachineDump {
    std::vector<ProcessorDump> processors;
};

}  // namespace cpuprobe::decode
