// The feature flags cpureport reports: where each lives in CPUID and how
// Linux spells it in /proc/cpuinfo.
#pragma once

#include <string>
#include <vector>

#include "cpuid_source.h"

namespace cpureport {

std::vector<std::string> decode_features(const CpuidSource &cpu, uint32_t max_leaf, uint32_t max_extended_leaf);

}  // namespace cpureport
