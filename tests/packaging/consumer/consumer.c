/* Calls all three exports through the import library and prints what a
 * host would: the vendor, whether the counter moved, and the rate. */
#include <stdio.h>
#include <string.h>

#include <cpuprobe.h>

int main(void) {
    CpuidRegisters regs = {0, 0, 0, 0};
    char vendor[13] = {0};
    uint64_t first, second;
    float mhz;

    cpuid(&regs);
    memcpy(vendor + 0, &regs.ebx, 4);
    memcpy(vendor + 4, &regs.edx, 4);
    memcpy(vendor + 8, &regs.ecx, 4);
    first = rdtsc();
    second = rdtsc();
    mhz = ProcSpeedCalc();
    printf("vendor=%s advanced=%d mhz=%.3f\n", vendor, second > first, (double)mhz);
    return 0;
}
