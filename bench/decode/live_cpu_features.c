/* cpu_features, live: CPUID on the processor the thread happens to run on
 * (GetX86Info, which also checks with the OS which register states it
 * saves), and its microarchitecture from family and model. */
#include <cpuinfo_x86.h>

#include "live_once.h"

static long identify(const char *mode) {
    (void)mode;
    const X86Info info = GetX86Info();
    const X86Microarchitecture uarch = GetX86Microarchitecture(&info);
    return (long)info.family * 1000 + (long)uarch;
}

int main(int argc, char **argv) { return live_once_main(argc, argv, identify); }
