// Where CPUID answers come from: the live processor (through cpuprobe.dll,
// see live/) or a recorded dump. Decoders only ever see this interface,
// through a CpuidView.
#pragma once

#include <cstdint>

namespace cpuprobe {

struct Registers {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
    bool operator==(const Registers &o) const { return eax == o.eax && ebx == o.ebx && ecx == o.ecx && edx == o.edx; }
    bool operator!=(const Registers &o) const { return !(*this == o); }
};

class CpuidSource {
public:
    virtual ~CpuidSource() = default;
    virtual Registers query(uint32_t leaf, uint32_t subleaf) const = 0;
    // Whether the source holds any answer for `leaf`. A processor answers
    // every leaf; a dump may lack one its maximum leaf promises, and then
    // what that leaf says is unknown rather than zeros. Executes no CPUID.
    virtual bool holds(uint32_t /*leaf*/) const { return true; }
};

}  // namespace cpuprobe
