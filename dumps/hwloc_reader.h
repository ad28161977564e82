// hwloc's CPUID dumps, as hwloc-gather-cpuid writes them: a folder with one
// file per logical processor ("pu0", "pu1", ...) and "hwloc-cpuid-info"
// ("Architecture: x86"). Each file:
//   # mask e[abcd]x => e[abcd]x
//   5 4 0 1 0 => 1c004122 1c0003f 3f 0
// one answer a line in bare hex: which input registers matter (bit 0 EAX,
// bit 1 EBX, bit 2 ECX, bit 3 EDX), the four inputs, "=>", the four
// outputs. EAX in is the leaf and ECX in the subleaf where the mask says it
// matters (subleaf 0 where it does not). Older hwloc versions write no
// blank before "=>". '#' lines and blank lines are comments; any other
// line, or an answer cut short or broken, is warned about, and so is an
// answer that depends on EBX or EDX as input (no leaf does), which is left
// out.
#pragma once

#include <string_view>

#include "dumps/sections.h"

namespace cpuprobe::dumps {

// One processor's file: its answers go to the section open in `sections`,
// or, where none is, to processor 0 (a "puN" file read alone).
bool read_hwloc_dump(std::string_view text, DumpSections &sections, DumpProblem &error);

// Whether `line` (trimmed) can only be of this format: the header, or an
// answer's whole shape.
bool is_hwloc_dump_line(std::string_view line);

}  // namespace cpuprobe::dumps
