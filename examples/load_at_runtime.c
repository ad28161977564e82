/* A host that loads cpuprobe.dll at run time, as plug-in style hosts do:
 * no import library, the exports found by name. Built and run by the tests. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#define CPUPROBE_NO_DLLIMPORT
#include "cpuprobe.h"

int main(void) {
    HMODULE dll = LoadLibraryW(L"cpuprobe.dll");
    if (dll == NULL) {
        fprintf(stderr, "cannot load cpuprobe.dll (error %lu)\n", GetLastError());
        return 1;
    }
    /* Casting through a data pointer silences -Wcast-function-type. */
    CPUPROBE_CPUID_FN cpuid_fn = (CPUPROBE_CPUID_FN)(void *)GetProcAddress(dll, "cpuid");
    CPUPROBE_RDTSC_FN rdtsc_fn = (CPUPROBE_RDTSC_FN)(void *)GetProcAddress(dll, "rdtsc");
    CPUPROBE_PROCSPEEDCALC_FN speed_fn = (CPUPROBE_PROCSPEEDCALC_FN)(void *)GetProcAddress(dll, "ProcSpeedCalc");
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
