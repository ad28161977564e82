// The JSON record's "processors" key: every logical processor's place and
// the caches it uses (model/processor_map.h), documented in docs/cpureport.md.
#pragma once

#include <string>
#include <vector>

#include "model/processor_map.h"

namespace cpuprobe::report {

// `, "processors": [...]`: the key to append to a JSON object.
std::string processors_json(const std::vector<ProcessorPlace> &processors);

}  // namespace cpuprobe::report
