// `cpureport --leaves`: every leaf and subleaf one logical processor
// answers, each field named and valued (decode/details/leaf_fields.h).
#pragma once

#include <string>
#include <vector>

#include "model/leaf_fields.h"

namespace cpuprobe::report {

// One line per answer ("CPUID 00000001.0: eax=... ebx=... ecx=... edx=..."),
// then one per field ("  eax[3:0]    stepping = 1"), reserved bits that
// are set among them. Headed by `source`.
std::string leaves_text(const std::string &source, const std::vector<LeafFields> &leaves);

}  // namespace cpuprobe::report
