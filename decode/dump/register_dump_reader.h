// The register-dump text of common CPU-info tools and the public dump
// collections:
//   ------[ CPUID Registers / Logical CPU #0 ]------
//   CPUID 00000000: 00000016-756E6547-6C65746E-49656E69 [GenuineIntel]
//   CPUID 00000004: 1C004121-01C0003F-0000003F-00000000 [SL 00] [L1D: 32 KB]
// Older tools leave out the colon (or put blanks and a tab there) and the
// "[SL xx]" subleaf tag (hex). Bracketed text after the registers other than
// a leading subleaf tag is the tool's comment.
//
// A line that starts "CPUID" and a hex digit is a CPUID line and must parse;
// these are section headers:
//   ------[ CPUID Registers / Logical CPU #N ]------
//   ------[ Logical CPU #N ]------
//   CPUID Registers (CPU #N):
//   CPUID Registers (CPU #N Virtual):
//   CPU#NNN AffMask: 0x...
// and every other line is the tools' banner or commentary, ignored. Headers
// with no CPUID line between them name the same processor.
//
// Untagged repeats of a leaf within a section: the n-th line of leaf 4, 0xB
// or 0x8000001D is subleaf n (those leaves list their subleaves in order);
// repeats of any other leaf are skipped (leaf 0xD's list XSAVE components
// and leave subleaf 1 out, so their subleaf is unknown), except leaf 0,
// whose repeat means a section header is missing.
#pragma once

#include <string_view>

#include "dump/sections.h"

namespace cpuprobe::decode {

bool read_register_dump(std::string_view text, DumpSections &sections, DumpError &error);

// Whether `line` (trimmed) is a CPUID line of this format: it names the format.
bool is_register_dump_line(std::string_view line);

}  // namespace cpuprobe::decode
