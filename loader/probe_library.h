// cpuprobe.dll, loaded from this program's own folder, with a clear reason
// when it cannot be used.
#pragma once

#include <windows.h>

#include <string>

#include "cpuprobe.h"

namespace cpuprobe::loader {

class ProbeLibrary {
public:
    // Loads <folder of this program>\cpuprobe.dll and resolves the three
    // exports by name. On failure returns false and sets `error` to one line
    // naming the file and the reason.
    bool load(std::string &error);
    ~ProbeLibrary();

    const std::wstring &path() const { return path_; }
    // "3.0.5001.0", from the DLL's version resource; empty if it has none.
    std::string version() const;

    CPUPROBE_CPUID_FN cpuid = nullptr;
    CPUPROBE_RDTSC_FN rdtsc = nullptr;
    CPUPROBE_PROCSPEEDCALC_FN proc_speed_calc = nullptr;

private:
    std::wstring path_;
    HMODULE module_ = nullptr;
};

std::string narrow(const std::wstring &text);

}  // namespace cpuprobe::loader
