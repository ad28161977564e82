/* A host that loads cpuprobe.dll at run time, as plug-in style hosts do:
 * no import library, the exports found by name. It loads the DLL beside
 * itself by full path, so the DLL search order cannot substitute another
 * cpuprobe.dll. Built and run by the tests. */
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

#define CPUPROBE_NO_DLLIMPORT
#include <cpuprobe.h>

static const wchar_t kDllName[] = L"cpuprobe.dll";

/* Replaces the program's own file name in its full path with kDllName. */
static int dll_path_beside_program(wchar_t *path, DWORD capacity) {
    DWORD length = GetModuleFileNameW(NULL, path, capacity);
    wchar_t *name = wcsrchr(path, L'\\');
    if (length == 0 || length >= capacity || name == NULL ||
        (size_t)(name + 1 - path) + sizeof kDllName / sizeof kDllName[0] > capacity) {
        return 0; /* no path, a truncated one, or no room for the name */
    }
    wcscpy(name + 1, kDllName);
    return 1;
}

int main(void) {
    wchar_t path[MAX_PATH];
    if (!dll_path_beside_program(path, MAX_PATH)) {
        fprintf(stderr, "cannot tell where this program lies (error %lu)\n", GetLastError());
        return 1;
    }
    /* The altered search path lets the DLL's own dependencies resolve beside it. */
    HMODULE dll = LoadLibraryExW(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (dll == NULL) {
        fprintf(stderr, "cannot load cpuprobe.dll (error %lu)\n", GetLastError());
        return 1;
    }
    /* GetProcAddress returns a generic function pointer; void (*)(void) is the
       cast GCC and ISO C accept between function pointer types. */
    CPUPROBE_CPUID_FN cpuid_fn = (CPUPROBE_CPUID_FN)(void (*)(void))GetProcAddress(dll, "cpuid");
    CPUPROBE_RDTSC_FN rdtsc_fn = (CPUPROBE_RDTSC_FN)(void (*)(void))GetProcAddress(dll, "rdtsc");
    CPUPROBE_PROCSPEEDCALC_FN speed_fn =
        (CPUPROBE_PROCSPEEDCALC_FN)(void (*)(void))GetProcAddress(dll, "ProcSpeedCalc");
    if (!cpuid_fn || !rdtsc_fn || !speed_fn) {
        fprintf(stderr, "cpuprobe.dll lacks an export\n");
        FreeLibrary(dll);
        return 1;
    }

    CpuidRegisters regs = {0, 0, 0, 0}; /* leaf 0, subleaf 0 */
    char vendor[13] = {0};
    cpuid_fn(&regs);
    memcpy(vendor, &regs.ebx, 4); /* the vendor reads EBX, EDX, ECX */
    memcpy(vendor + 4, &regs.edx, 4);
    memcpy(vendor + 8, &regs.ecx, 4);

    unsigned long long start = rdtsc_fn();
    float mhz = speed_fn(); /* about one second */
    printf("%s, highest leaf %u, TSC %.3f MHz, %llu counts during the call\n", vendor, regs.eax, mhz,
           rdtsc_fn() - start);
    FreeLibrary(dll);
    return 0;
}
