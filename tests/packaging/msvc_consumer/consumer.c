/* Calls all three exports through cpuprobe.lib and prints what the shipped
 * examples print: "<vendor>, TSC <rate> MHz, ..." (the rate in whole MHz,
 * and whether the counter moved between two reads). Written
 * without a C runtime, as none exists for this target on the build
 * machines: its own entry point, KERNEL32 for output and exit. */
#include <cpuprobe.h>

typedef void *HANDLE;
__declspec(dllimport) HANDLE __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(HANDLE file, const void *data, unsigned long size, unsigned long *written,
                                              void *overlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int code);

#define STD_OUTPUT_HANDLE ((unsigned long)-11)

/* The compiler references this from code that uses floating point; the CRT
 * would define it. */
int _fltused = 0;

static char *append_text(char *out, const char *text) {
    while (*text) {
        *out++ = *text++;
    }
    return out;
}

static char *append_number(char *out, unsigned long value) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) {
        *out++ = digits[--count];
    }
    return out;
}

void __cdecl consumer_main(void) {
    CpuidRegisters regs = {0, 0, 0, 0};
    uint32_t vendor_words[3];
    char line[80];
    char *end = line;
    unsigned long written = 0;
    uint64_t first, second;
    int i;

    cpuid(&regs);
    vendor_words[0] = regs.ebx; /* the vendor reads EBX, EDX, ECX */
    vendor_words[1] = regs.edx;
    vendor_words[2] = regs.ecx;
    first = rdtsc();
    second = rdtsc();

    for (i = 0; i < 12; ++i) {
        *end++ = (char)(vendor_words[i / 4] >> (8 * (i % 4)));
    }
    end = append_text(end, ", TSC ");
    end = append_number(end, (unsigned long)ProcSpeedCalc());
    end = append_text(end, second > first ? " MHz, counter moved\n" : " MHz, counter stood still\n");

    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, (unsigned long)(end - line), &written, 0);
    ExitProcess(written == (unsigned long)(end - line) ? 0 : 1);
}
