// The caches one logical processor describes.
#pragma once

#include <vector>

#include "cpu_info.h"
#include "cpuid_view.h"

namespace cpuprobe::decode {

std::vector<Cache> decode_caches(const CpuidView &cpu);

}  // namespace cpuprobe::decode
