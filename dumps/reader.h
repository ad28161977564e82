// Reading saved CPUID dumps. The format is told from the file's first line
// that only one format writes; each has its own reader:
//   - our own (writer.h, own_reader.h): "CPUID 00000004.2: EAX EBX ECX EDX",
//     sections "[cpu N]" with or without the operating system's placement,
//     machines "# machine: NAME";
//   - the register-dump text of common CPU-info tools and public collections
//     (register_dump_reader.h): "CPUID 00000004: EAX-EBX-ECX-EDX [SL 02]";
//   - libcpuid's raw format (libcpuid_reader.h):
//       "basic_cpuid[N]=EAX EBX ECX EDX";
//   - the cpuid tool's raw output (cpuid_tool_reader.h):
//       "0x00000004 0x02: eax=0x... ebx=0x... ecx=0x... edx=0x...";
//   - one processor's file of hwloc-gather-cpuid (hwloc_reader.h):
//       "5 4 0 2 0 => EAX EBX ECX EDX"; its folder is read_dump_folder's
//     (folder_reader.h);
//   - libvirt's CPU data (libvirt_reader.h): "<cpuid eax_in='0x4' ...'/>".
// A file of none of them is refused as a format not recognised; one of a
// format that holds no answer, as holding no CPUID lines.
// Every format: a UTF-8 BOM, CRLF line ends and blanks around a line are
// normal; a section is one logical processor, and a file without section
// headers is one, or as many as its leaf-0 answers start. Padding after the
// dump (NUL or Ctrl-Z bytes) is warned about; a stray control byte in a line
// is that line's problem alone; a file that is mostly not text is refused
// (dump_text.h). Pure: the caller reads the file, bounded by kMaxDumpBytes.
#pragma once

#include <string_view>

#include "dumps/dump_file.h"

namespace cpuprobe::dumps {

// Fills `out` and returns true, or returns false with `error` set and `out`
// empty. What a file that reads still could not use is in its machines'
// warnings. Memory stays within the bounds of dump_file.h and a few times
// the text's size.
bool read_dump_file(std::string_view text, DumpFile &out, DumpProblem &error);

// A file of one machine, its warnings dropped: for callers that only need
// the answers. A file of several machines fails.
bool read_dump(std::string_view text, Machine &out, DumpProblem &error);

}  // namespace cpuprobe::dumps
