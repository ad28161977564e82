// cpuprobe.dll, loaded by full path (by default from the folder of the
// module that uses it), with a clear one-line reason when it cannot be used.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

#include "cpuprobe.h"

namespace cpuprobe::live {

// The one place the file name is spelled.
inline constexpr wchar_t kDllName[] = L"cpuprobe.dll";

class ProbeLibrary {
public:
    ProbeLibrary() = default;
    ~ProbeLibrary();
    // It owns the module handle: a copy would free it twice.
    ProbeLibrary(const ProbeLibrary &) = delete;
    ProbeLibrary &operator=(const ProbeLibrary &) = delete;

    // Loads the DLL at `path` (UTF-8; empty: cpuprobe.dll in the folder of
    // the module this code is linked into) and looks up its exports. On
    // failure returns false and sets `error` to one line naming the file and
    // the reason. A missing export is not a failure here: see require().
    bool load(const std::string &path, std::string &error);
    bool load(std::string &error);  // the one beside this module

    // True when every named export was found; otherwise false, with `error`
    // naming the file and the first missing export. Callers ask only for
    // the exports they are about to call.
    bool require(std::initializer_list<const char *> exports, std::string &error) const;

    // "3.0.5001.0", from the DLL's version resource; empty if it has none.
    std::string version() const;

    CPUPROBE_CPUID_FN cpuid = nullptr;
    CPUPROBE_RDTSC_FN rdtsc = nullptr;
    CPUPROBE_PROCSPEEDCALC_FN proc_speed_calc = nullptr;

private:
    std::wstring path_;
    HMODULE module_ = nullptr;
};

}  // namespace cpuprobe::live
