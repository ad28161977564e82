// libcpuid's raw dump format:
//   version=0.6.4
//   _________________ Logical CPU #0 _________________
//   basic_cpuid[4]=1c004121 01c0003f 0000003f 00000000
// Entries: basic_cpuid[N] is leaf N and ext_cpuid[N] leaf 0x80000000+N
// (subleaf 0); intel_fn4, intel_fn11, intel_fn12h, intel_fn14h and
// amd_fn8000001dh [N] are subleaf N of leaf 4, 0xB, 0x12, 0x14, 0x8000001D.
// libcpuid lists fixed counts of each, whatever the processor's maximum;
// they are all kept (the decoder's view ignores leaves beyond the maximum).
// A subleaf entry stands over the plain entry of the same leaf (basic_cpuid[4]
// and intel_fn4[0] are both leaf 4 subleaf 0).
//
// Blank lines and the "version=" line are ignored. libcpuid writes nothing
// else for x86, so any other line, an unknown entry or an index beyond its
// table is warned about and the rest is read.
#pragma once

#include <string_view>

#include "dumps/sections.h"

namespace cpuprobe::dumps {

bool read_libcpuid_dump(std::string_view text, DumpSections &sections, DumpProblem &error);

// Whether `line` (trimmed) is an entry line, "name[N]=...": it names the format.
bool is_libcpuid_dump_line(std::string_view line);

}  // namespace cpuprobe::dumps
