// Our own dump format, as writer.h writes it:
//   # machine: dumps/epyc.txt                    (between machines, when several)
//   # offline: 3, 5                              (processors the operating system switched off)
//   [cpu 3: group 0, package 0, core 1]          (or "[cpu 3]"; one per logical processor;
//                                                 Linux's placement has ", die D" before the core)
//   CPUID 00000004.2: 1c004121 01c0003f 0000003f 00000000
// A header with a placement and no CPUID lines is a processor the operating
// system listed but the dump could not read. Blank lines and other '#'
// comments are ignored. We write nothing else, so any other line, a broken
// CPUID line, text after the registers or a header with nothing under it is
// warned about, and the rest is read.
#pragma once

#include <string_view>

#include "dumps/sections.h"

namespace cpuprobe::dumps {

bool read_own_dump(std::string_view text, DumpSections &sections, DumpProblem &error);

// Whether `line` (trimmed) can only be of this format: a CPUID line whose
// leaf is followed by ".SUB", a "[cpu N" header, or a "# machine:" line.
bool is_own_dump_line(std::string_view line);

}  // namespace cpuprobe::dumps
