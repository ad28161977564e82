// Every leaf and subleaf a processor answers, field by field: the field
// tables (field_table.h) and the feature table's flags, each read only where
// the processor's vendor defines it, and any bit set that neither documents
// shown as reserved, never dropped.
#pragma once

#include <string>
#include <vector>

#include "decode/features/feature_table.h"
#include "decode/identity/identity.h"
#include "model/cpuid_view.h"
#include "model/leaf_fields.h"
#include "model/machine.h"

namespace cpuprobe::decode {

// Every answer the leaf walk (model/leaf_walk.h) lists for this processor,
// in (leaf, subleaf) order; leaves a dump does not hold are left out.
std::vector<LeafFields> decode_leaf_fields(const CpuidView &cpu, const Identity &id);
// The same for one logical processor of any source.
std::vector<LeafFields> decode_leaf_fields(const CpuidSource &cpu);
// The first logical processor read of a machine; empty when none was read.
std::vector<LeafFields> decode_leaf_fields(const Machine &machine);

// One answer, field by field, as this vendor defines it.
LeafFields describe_answer(const CpuidView &cpu, const Identity &id, uint32_t leaf, uint32_t subleaf);

// The names of the single-bit fields set in one register of one answer:
// what the structured details list as capabilities and features.
std::vector<std::string> flags_set(const CpuidView &cpu, const Identity &id, uint32_t leaf, uint32_t subleaf, Reg reg);

}  // namespace cpuprobe::decode
