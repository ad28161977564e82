#include "live/windows/pe_machine.h"

#include <windows.h>

namespace cpuprobe::live {
namespace {

constexpr WORD kMachineArm64 = 0xAA64;  // IMAGE_FILE_MACHINE_ARM64, absent from older headers

bool read_exactly(HANDLE file, void *into, DWORD size) {
    DWORD got = 0;
    return ReadFile(file, into, size, &got, nullptr) && got == size;
}

}  // namespace

unsigned short pe_machine(const std::wstring &path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    IMAGE_DOS_HEADER dos{};
    DWORD signature = 0;
    IMAGE_FILE_HEADER header{};
    WORD machine = 0;
    if (read_exactly(file, &dos, sizeof(dos)) && dos.e_magic == IMAGE_DOS_SIGNATURE && dos.e_lfanew > 0 &&
        SetFilePointer(file, dos.e_lfanew, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
        read_exactly(file, &signature, sizeof(signature)) && signature == IMAGE_NT_SIGNATURE &&
        read_exactly(file, &header, sizeof(header))) {
        machine = header.Machine;
    }
    CloseHandle(file);
    return machine;
}

const char *describe_machine(unsigned short machine) {
    switch (machine) {
        case IMAGE_FILE_MACHINE_I386: return "a 32-bit (x86) DLL";
        case IMAGE_FILE_MACHINE_AMD64: return "a 64-bit (x64) DLL";
        case kMachineArm64: return "an ARM64 DLL";
        case 0: return "not a DLL (no valid PE header)";
        default: return "a DLL for neither x86 nor x64";
    }
}

}  // namespace cpuprobe::live
