// The JSON keys of CpuDetails (model/cpu_details.h), each documented in
// docs/cpureport.md: the JSON record's facts beyond identity, caches and
// flags.
#pragma once

#include <string>

#include "model/cpu_details.h"

namespace cpuprobe::report {

// `, "address_sizes": ..., "tlbs": ..., ...`: the keys to append to a JSON
// object, each null (or an empty list) where the processor does not report it.
std::string details_json(const CpuDetails &details);

}  // namespace cpuprobe::report
