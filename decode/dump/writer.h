// Our own dump format, as --raw prints it and --input reads it back:
//   [cpu 3]                                          (one per logical processor,
//   CPUID 00000004.2: 1c004121 01c0003f 0000003f 00000000   only when several)
#pragma once

#include <string>

#include "cpuid/leaf_walk.h"

namespace cpuprobe::decode {

std::string format_leaf_line(const LeafAnswer &answer);
std::string format_section_line(unsigned cpu);

}  // namespace cpuprobe::decode
