#include "live/windows/probe_library.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "live/windows/pe_machine.h"
#include "system_message.h"
#include "text.h"

namespace cpuprobe::live {
namespace {

using win32::system_message;
using win32::to_utf8;

// The folder of the module (program or DLL) this code is linked into: a
// static address of ours names it, so cpureport.exe finds cpuprobe.dll
// beside itself, and so does a DLL built with this library.
std::wstring own_module_folder() {
    HMODULE self = nullptr;
    static const char anchor = 0;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&anchor), &self)) {
        self = nullptr;  // the program's own folder, then
    }
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(self, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size()) {
            std::wstring path(buffer.data(), length);
            return path.substr(0, path.find_last_of(L"\\/") + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

#if defined(_WIN64)
constexpr WORD kOwnMachine = IMAGE_FILE_MACHINE_AMD64;
constexpr const char *kOwnBits = "64-bit";
#else
constexpr WORD kOwnMachine = IMAGE_FILE_MACHINE_I386;
constexpr const char *kOwnBits = "32-bit";
#endif

template <typename Fn>
Fn resolve(HMODULE module, const char *name) {
    // GetProcAddress hands back a generic pointer; the header's types say what it is.
    return reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

}  // namespace

bool ProbeLibrary::load(std::string &error) { return load({}, error); }

bool ProbeLibrary::load(const std::string &path, std::string &error) {
    path_ = path.empty() ? own_module_folder() + kDllName : win32::to_utf16(path);
    const std::string shown = to_utf8(path_);
    const std::string name = to_utf8(kDllName);

    if (GetFileAttributesW(path_.c_str()) == INVALID_FILE_ATTRIBUTES) {
        error = "cannot load " + shown + ": the file does not exist";
        if (path.empty()) error += " (" + name + " must sit beside the program that loads it)";
        return false;
    }
    const unsigned short machine = pe_machine(path_);
    if (machine != kOwnMachine) {
        error = "cannot load " + shown + ": it is " + describe_machine(machine) + ", and this " + kOwnBits +
                " program needs the " + kOwnBits + " " + name;
        return false;
    }
    // A full path: the DLL search order must not pick up another cpuprobe.dll.
    module_ = LoadLibraryExW(path_.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module_ == nullptr) {
        error = "cannot load " + shown + ": " + system_message(GetLastError(), name);
        return false;
    }
    cpuid = resolve<CPUPROBE_CPUID_FN>(module_, "cpuid");
    rdtsc = resolve<CPUPROBE_RDTSC_FN>(module_, "rdtsc");
    proc_speed_calc = resolve<CPUPROBE_PROCSPEEDCALC_FN>(module_, "ProcSpeedCalc");
    return true;
}

bool ProbeLibrary::require(std::initializer_list<const char *> exports, std::string &error) const {
    for (const char *name : exports) {
        const bool found = std::strcmp(name, "cpuid") == 0           ? cpuid != nullptr
                           : std::strcmp(name, "rdtsc") == 0         ? rdtsc != nullptr
                           : std::strcmp(name, "ProcSpeedCalc") == 0 ? proc_speed_calc != nullptr
                                                                     : false;
        if (!found) {
            error = "cannot use " + to_utf8(path_) + ": it does not export " + name + " (not a " + to_utf8(kDllName) +
                    ", or too old)";
            return false;
        }
    }
    return true;
}

ProbeLibrary::~ProbeLibrary() {
    if (module_) FreeLibrary(module_);
}

std::string ProbeLibrary::version() const {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path_.c_str(), &ignored);
    if (size == 0) return {};
    std::vector<unsigned char> data(size);
    void *value = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(path_.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
        return {};
    }
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
    char text[64];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                  HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    return text;
}

}  // namespace cpuprobe::live
