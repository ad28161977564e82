#include "cpuid/recorded.h"

namespace cpuprobe::decode {

Registers RecordedCpuid::query(uint32_t leaf, uint32_t subleaf) const {
    const auto found = answers_.find({leaf, subleaf});
    return found == answers_.end() ? Registers{} : found->second;
}

}  // namespace cpuprobe::decode
