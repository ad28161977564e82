#include "loaded_library.h"

#include <stdexcept>

namespace cpuprobe_test {

std::wstring library_path() {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"cpuprobe.dll";
}

template <typename Fn>
static Fn resolve(HMODULE module, const char *name) {
    // GetProcAddress hands back a generic pointer; the header's types say what it is.
    return reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

LoadedLibrary::LoadedLibrary() : module_(LoadLibraryW(library_path().c_str())) {
    if (module_ == nullptr) {
        throw std::runtime_error("LoadLibrary(cpuprobe.dll) failed with error " + std::to_string(GetLastError()));
    }
    cpuid = resolve<CPUPROBE_CPUID_FN>(module_, "cpuid");
    rdtsc = resolve<CPUPROBE_RDTSC_FN>(module_, "rdtsc");
    proc_speed_calc = resolve<CPUPROBE_PROCSPEEDCALC_FN>(module_, "ProcSpeedCalc");
}

LoadedLibrary::~LoadedLibrary() { FreeLibrary(module_); }

}  // namespace cpuprobe_test
