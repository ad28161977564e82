/*
 * Serves recorded CPUID answers from a map ordered by leaf then subleaf: unrecorded pairs read as
 * zeros, and a leaf is held if any of its subleaves is.
 */
#include "model/recorded_cpuid.h"

namespace cpuprobe {

Registers RecordedCpuid::query(uint32_t leaf, uint32_t subleaf) const {
    const auto found = answers_.find({leaf, subleaf});
    return found == answers_.end() ? Registers{} : found->second;
}

bool RecordedCpuid::holds(uint32_t leaf) const {
    const auto first = answers_.lower_bound({leaf, 0});
    return first != answers_.end() && first->first.first == leaf;
}

}  // namespace cpuprobe
