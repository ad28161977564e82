#include "probe_library.h"

#include <cstdio>
#include <vector>

namespace cpuprobe::loader {
namespace {

constexpr const char *kLibraryName = "cpuprobe.dll";

std::wstring program_folder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size()) {
            std::wstring path(buffer.data(), length);
            return path.substr(0, path.find_last_of(L"\\/") + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The PE machine of a file, or 0 if it is not a readable PE image.
WORD image_machine(const std::wstring &path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    IMAGE_DOS_HEADER dos{};
    DWORD got = 0;
    WORD machine = 0;
    if (ReadFile(file, &dos, sizeof(dos), &got, nullptr) && got == sizeof(dos) && dos.e_magic == IMAGE_DOS_SIGNATURE &&
        SetFilePointer(file, dos.e_lfanew, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER) {
        DWORD signature = 0;
        IMAGE_FILE_HEADER header{};
        if (ReadFile(file, &signature, sizeof(signature), &got, nullptr) && got == sizeof(signature) &&
            signature == IMAGE_NT_SIGNATURE && ReadFile(file, &header, sizeof(header), &got, nullptr) &&
            got == sizeof(header)) {
            machine = header.Machine;
        }
    }
    CloseHandle(file);
    return machine;
}

const char *machine_name(WORD machine) {
    switch (machine) {
        case IMAGE_FILE_MACHINE_I386: return "a 32-bit (x86) DLL";
        case IMAGE_FILE_MACHINE_AMD64: return "a 64-bit (x64) DLL";
        case 0xAA64: return "an ARM64 DLL";
        default: return "not an x86 or x64 DLL";
    }
}

#if defined(_WIN64)
constexpr WORD kOwnMachine = IMAGE_FILE_MACHINE_AMD64;
constexpr const char *kOwnBits = "64-bit";
#else
constexpr WORD kOwnMachine = IMAGE_FILE_MACHINE_I386;
constexpr const char *kOwnBits = "32-bit";
#endif

std::string system_message(DWORD code) {
    char *text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<char *>(&text), 0, nullptr);
    std::string message = text ? text : "";
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message + " (error " + std::to_string(code) + ")";
}

template <typename Fn>
Fn resolve(HMODULE module, const char *name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

}  // namespace

std::string narrow(const std::wstring &text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}

bool ProbeLibrary::load(std::string &error) {
    path_ = program_folder() + L"cpuprobe.dll";
    const std::string shown = narrow(path_);

    if (GetFileAttributesW(path_.c_str()) == INVALID_FILE_ATTRIBUTES) {
        error = "cannot load " + shown + ": the file does not exist (" + kLibraryName +
                " must sit beside the program that loads it)";
        return false;
    }
    const WORD machine = image_machine(path_);
    if (machine != kOwnMachine) {
        error = "cannot load " + shown + ": it is " + machine_name(machine) + ", and this " + kOwnBits +
                " cpureport needs the " + kOwnBits + " cpuprobe.dll";
        return false;
    }
    // A full path: the DLL search order must not pick up another cpuprobe.dll.
    module_ = LoadLibraryExW(path_.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module_ == nullptr) {
        error = "cannot load " + shown + ": " + system_message(GetLastError());
        return false;
    }
    cpuid = resolve<CPUPROBE_CPUID_FN>(module_, "cpuid");
    rdtsc = resolve<CPUPROBE_RDTSC_FN>(module_, "rdtsc");
    proc_speed_calc = resolve<CPUPROBE_PROCSPEEDCALC_FN>(module_, "ProcSpeedCalc");
    for (const auto &[name, found] : {std::pair<const char *, bool>{"cpuid", cpuid != nullptr},
                                      {"rdtsc", rdtsc != nullptr},
                                      {"ProcSpeedCalc", proc_speed_calc != nullptr}}) {
        if (!found) {
            error = "cannot use " + shown + ": it does not export " + name + " (not a cpuprobe.dll, or too old)";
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

}  // namespace cpuprobe::loader
