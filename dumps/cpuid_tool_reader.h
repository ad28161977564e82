// The raw output of Todd Allen's cpuid tool (cpuid -r, and cpuid -1 -r for
// the processor it runs on), which cpuid -f reads back:
//   CPU 0:                                   ("CPU:" with -1)
//      0x00000004 0x01: eax=0x1c004122 ebx=0x01c0003f ecx=0x0000003f edx=0x00000000
// Each "CPU N:" section is logical processor N; the second column is the
// subleaf. Its raw files from before 2010 give no subleaf
// ("0x00000004: eax=..."): such answers take the subleaf their place in
// the leaf's list gives (listed_section.h). The tool also probes ranges the
// processor may lack (0x20000000, 0x40000100, 0x80860000, 0xC0000000):
// those are kept as answers like any other, and the decoder's view ignores
// leaves outside a processor's ranges. Lines in parentheses ("(multi-processing
// synth) ...", "(uarch synth) = ...") are the tool's own deductions, which
// some versions print with -r too: passed over. cpuid's decoded output
// (without -r) holds no registers at all: such a file is refused, saying so.
// Any other line, or an answer cut short or broken, is warned about.
#pragma once

#include <string_view>

#include "dumps/sections.h"

namespace cpuprobe::dumps {

bool read_cpuid_tool_dump(std::string_view text, DumpSections &sections, DumpProblem &error);

// Whether `line` (trimmed) can only be of this format: the start of an
// answer, "0xLEAF 0xSUB: eax=" or "0xLEAF: eax=".
bool is_cpuid_tool_line(std::string_view line);

// Whether `line` (trimmed) is one cpuid prints only in its decoded output:
// the vendor line, `vendor_id = "GenuineIntel"`.
bool is_cpuid_decoded_line(std::string_view line);

}  // namespace cpuprobe::dumps
