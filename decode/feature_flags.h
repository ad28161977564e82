// Feature flags: where each lives in CPUID and how Linux spells it in
// /proc/cpuinfo.
#pragma once

#include <string>
#include <vector>

#include "cpuid_view.h"

namespace cpuprobe::decode {

// Sorted names of the flags the processor sets.
std::vector<std::string> decode_features(const CpuidView &cpu);

}  // namespace cpuprobe::decode
