// libvirt's CPU data, as its tests keep it (tests/cputestdata/x86_64-cpuid-*.xml,
// written by its cpu-gather.sh from a real processor):
//   <!-- Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz -->
//   <cpudata arch='x86'>
//     <cpuid eax_in='0x00000004' ecx_in='0x01' eax='0x1c004122' ebx='0x01c0003f' ecx='0x0000003f' edx='0x00000000'/>
//     <msr index='0x10a' edx='0x00000000' eax='0x0000006b'/>
//   </cpudata>
// One logical processor, its answers in any order and layout (elements may
// share or span lines; attributes in any order, quoted either way). <msr>
// elements hold a model-specific register's value, not CPUID: left out
// with a warning, and so is any other element or a broken one. Comments
// and the XML declaration are passed over.
//
// libvirt keeps other XML beside it that holds no processor's CPUID, and a
// file of it is refused saying what it is: CPU model definitions (<cpu>,
// the -host, -guest and -json files: a model's name, a vendor and feature
// names, no registers), and feature bits without leaf 0 (the -enabled and
// -disabled files: the bits QEMU turned on or off, of no processor that
// could be named).
#pragma once

#include <string_view>

#include "dumps/sections.h"

namespace cpuprobe::dumps {

bool read_libvirt_dump(std::string_view text, DumpSections &sections, DumpProblem &error);

// Whether `line` (trimmed) can only be of this format: it holds <cpudata,
// or starts a <cpu> element.
bool is_libvirt_dump_line(std::string_view line);

}  // namespace cpuprobe::dumps
