// Feature flags: the bits of the feature table (feature_table.h) a processor
// sets, spelled as Linux spells them in /proc/cpuinfo.
#pragma once

#include <string>
#include <vector>

#include "decode/identity/identity.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

// Sorted names of the flags the processor sets, each read only from a leaf
// its vendor defines (the extended leaves carry junk on some processors) and
// from a subleaf its leaf announces.
std::vector<std::string> decode_features(const CpuidView &cpu, const Identity &id);

// The one vendor of the feature table's sets (feature_table.h) the
// processor belongs to; the field tables use the same sets.
unsigned vendor_set(const Identity &id);

// Whether the vendor defines 0x80000007 EDX bit 8, the invariant TSC.
bool invariant_tsc_defined(Vendor vendor);

}  // namespace cpuprobe::decode
