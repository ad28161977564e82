// The processor itself as a CpuidSource: each query is one CPUID
// instruction, answered by whichever logical processor runs the thread. No
// DLL and no kernel module (/dev/cpu/N/cpuid) are needed: CPUID runs in user
// mode (Intel SDM vol. 2A, CPUID; unless CPUID faulting is on, which Linux
// uses only for processes that ask for it, arch_prctl(ARCH_SET_CPUID)).
#pragma once

#include <cpuid.h>

#include "model/registers.h"

namespace cpuprobe::live {

class InstructionCpuid final : public CpuidSource {
public:
    Registers query(uint32_t leaf, uint32_t subleaf) const override {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        __cpuid_count(leaf, subleaf, eax, ebx, ecx, edx);
        return {eax, ebx, ecx, edx};
    }
};

}  // namespace cpuprobe::live
