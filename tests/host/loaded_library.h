// Loads cpuprobe.dll the way a host does and resolves its exports by name.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "cpuprobe.h"

namespace cpuprobe_test {

// The DLL under test sits beside the test program.
std::wstring library_path();

class LoadedLibrary {
public:
    LoadedLibrary();
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary &) = delete;
    LoadedLibrary &operator=(const LoadedLibrary &) = delete;

    HMODULE module() const { return module_; }
    FARPROC by_name(const char *name) const { return GetProcAddress(module_, name); }
    FARPROC by_ordinal(WORD ordinal) const { return GetProcAddress(module_, MAKEINTRESOURCEA(ordinal)); }

    // One cpuid call through the export; words 1 and 3 start as given.
    std::array<uint32_t, 4> query(uint32_t leaf, uint32_t subleaf, uint32_t ebx_in = 0, uint32_t edx_in = 0) const {
        CpuidRegisters regs{leaf, ebx_in, subleaf, edx_in};
        cpuid(&regs);
        return {regs.eax, regs.ebx, regs.ecx, regs.edx};
    }

    CPUPROBE_CPUID_FN cpuid;
    CPUPROBE_RDTSC_FN rdtsc;
    CPUPROBE_PROCSPEEDCALC_FN proc_speed_calc;

private:
    HMODULE module_;
};

}  // namespace cpuprobe_test
