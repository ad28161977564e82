/* The peer, run natively on Linux: libcpuid's clock measurements, printed as
 * "NAME MHZ,MHZ,..." lines for bench/run.sh to hand to bench_cpuprobe. */
#include <stdio.h>

#include <libcpuid/libcpuid.h>

#define RUNS 5

int main(void) {
    if (!cpuid_present()) {
        fprintf(stderr, "libcpuid_clock: no CPUID\n");
        return 1;
    }
    printf("libcpuid:cpu_clock_measure(1000,1) ");
    for (int i = 0; i < RUNS; ++i) printf("%s%d", i ? "," : "", cpu_clock_measure(1000, 1));
    printf("\nlibcpuid:cpu_clock_by_os() ");
    for (int i = 0; i < RUNS; ++i) printf("%s%d", i ? "," : "", cpu_clock_by_os());
    printf("\n");
    return 0;
}
