/*
 * cpuprobe: raw CPUID, the time-stamp counter, and the counter's rate.
 *
 * Three plain C functions with the platform's default calling convention
 * (__cdecl on 32-bit x86; the one x64 convention on 64-bit). The library
 * keeps no state: call any of them first, from any thread, any number of
 * times. Decoding the registers is left to the caller.
 *
 * Link the import library and include this header, or load the DLL with
 * LoadLibrary and use the CPUPROBE_*_FN pointer types with GetProcAddress.
 * A 32-bit host needs the 32-bit DLL, a 64-bit host the 64-bit one.
 */
#ifndef CPUPROBE_H
#define CPUPROBE_H

#include <stdint.h>

#if defined(CPUPROBE_BUILDING_DLL)
#define CPUPROBE_API __declspec(dllexport)
#elif defined(CPUPROBE_NO_DLLIMPORT)
/* For hosts that only want the types and resolve the exports themselves. */
#define CPUPROBE_API
#else
#define CPUPROBE_API __declspec(dllimport)
#endif

/* Spelled out so that a host compiled with /Gz or /Gr still calls us right. */
#define CPUPROBE_CALL __cdecl

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The four registers of one CPUID answer, in register order. On entry eax
 * holds the leaf and ecx the subleaf; on return all four hold what the
 * instruction left. The vendor string of leaf 0 reads ebx, edx, ecx.
 */
typedef struct CpuidRegisters {
    uint32_t eax;
    uint32_t ebx;
    uint32_t ecx;
    uint32_t edx;
} CpuidRegisters;

/* Hosts in other languages pass a uint32_t[4]; the layout must match it. */
typedef char cpuprobe_registers_are_four_words[sizeof(CpuidRegisters) == 16 ? 1 : -1];

/* Executes CPUID once for registers->eax / registers->ecx and stores the
 * answer back into *registers. The pointer is not checked. */
CPUPROBE_API void CPUPROBE_CALL cpuid(CpuidRegisters *registers);

/* Executes RDTSC once, with no fence, and returns the full 64-bit count. */
CPUPROBE_API uint64_t CPUPROBE_CALL rdtsc(void);

/* Busy-waits one second by the performance counter and returns how many
 * million time-stamp counts passed (the TSC rate in MHz), or 0.0 at once
 * when the system has no high-resolution performance counter. */
CPUPROBE_API float CPUPROBE_CALL ProcSpeedCalc(void);

typedef void(CPUPROBE_CALL *CPUPROBE_CPUID_FN)(CpuidRegisters *registers);
typedef uint64_t(CPUPROBE_CALL *CPUPROBE_RDTSC_FN)(void);
typedef float(CPUPROBE_CALL *CPUPROBE_PROCSPEEDCALC_FN)(void);

#ifdef __cplusplus
}
#endif

#endif /* CPUPROBE_H */
