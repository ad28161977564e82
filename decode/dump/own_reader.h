// Our own dump format, as writer.h writes it:
//   # comment
//   [cpu 3]
//   CPUID 00000004.2: 1c004121 01c0003f 0000003f 00000000
// Blank lines and '#' comments are ignored; any other line that is not one
// of these two is malformed: we write this format, so nothing else occurs.
#pragma once

#include <string_view>

#include "dump/sections.h"

namespace cpuprobe::decode {

bool read_own_dump(std::string_view text, DumpSections &sections, DumpError &error);

// Whether `line` (trimmed) is a CPUID line of this format: it names the format.
bool is_own_dump_line(std::string_view line);

}  // namespace cpuprobe::decode
