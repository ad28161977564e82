// The register-dump text of common CPU-info tools and the public dump
// collections:
//   ------[ CPUID Registers / Logical CPU #0 ]------
//   CPUID 00000000: 00000016-756E6547-6C65746E-49656E69 [GenuineIntel]
//   CPUID 00000004: 1C004121-01C0003F-0000003F-00000000 [SL 00] [L1D: 32 KB]
// Answers are recognised by their whole shape (register_line.h), whatever
// separates the registers. Every other line is the tools' banner, a header
// or an annotation, and is passed over ("CPUID CPU Name : ..." included);
// of those, these start the next logical processor:
//   ------[ CPUID Registers / Logical CPU #N ]------   (also "... #N Virtual ]")
//   ------[ Logical CPU #N ]------                     (also "... #N Virtual ]")
//   CPUID Registers (CPU #N):                         (also "(CPU #N Virtual):")
//   CPU#NNN AffMask: 0x...                            (or "0X")
//   Group: 0x00 Affinity mask: 0x...                  (N from the group and the mask's bit)
//   CPU N:
// and so does a leaf-0 answer after other answers, which is how dumps that
// separate processors by blank lines only, or not at all, are read. Headers
// with no answer between them name the same processor; a header with none
// under it is passed over. AIDA64's list of every processor the operating
// system gave it ("CPU 3: APICID 6 / Package 0 / Core 3 / Thread 0: Valid",
// under "------[ All CPUs ]------") adds those the dump holds no answers
// of, as processors listed but not read, placed as the list places them.
// Answers without a subleaf take the one their place in the leaf's list
// gives (listed_section.h).
#pragma once

#include <string_view>

#include "dumps/sections.h"

namespace cpuprobe::dumps {

bool read_register_dump(std::string_view text, DumpSections &sections, DumpProblem &error);

}  // namespace cpuprobe::dumps
