// The cpuid and rdtsc exports: one instruction each, results untouched.
#include "cpu_instructions.h"
#include "cpuprobe.h"

extern "C" void CPUPROBE_CALL cpuid(CpuidRegisters *registers) {
    uint32_t out[4];
    cpuprobe::execute_cpuid(registers->eax, registers->ecx, out);
    registers->eax = out[0];
    registers->ebx = out[1];
    registers->ecx = out[2];
    registers->edx = out[3];
}

extern "C" uint64_t CPUPROBE_CALL rdtsc(void) { return cpuprobe::read_time_stamp_counter(); }
