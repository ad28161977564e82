// The live processor as a CpuidSource: each query is one call of the DLL's
// cpuid export, answered by whichever logical processor runs the thread.
#pragma once

#include "cpuprobe.h"
#include "model/registers.h"

namespace cpuprobe::live {

class LiveCpuid final : public CpuidSource {
public:
    explicit LiveCpuid(CPUPROBE_CPUID_FN cpuid) : cpuid_(cpuid) {}
    Registers query(uint32_t leaf, uint32_t subleaf) const override {
        CpuidRegisters regs{leaf, 0, subleaf, 0};
        cpuid_(&regs);
        return {regs.eax, regs.ebx, regs.ecx, regs.edx};
    }

private:
    CPUPROBE_CPUID_FN cpuid_;
};

}  // namespace cpuprobe::live
