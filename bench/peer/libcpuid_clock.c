/* The peer, run natively on Linux: libcpuid's clock measurements, printed as
 * "NAME MHZ,MHZ,..." lines for bench/run.sh to hand to bench_cpuprobe. An
 * argument, if any, is added to each name (run.sh says " (load xN)"). */
#include <stdio.h>

#include <libcpuid/libcpuid.h>

#define RUNS 10 /* as many as the bracketed rate's runs: a median and a worst */

int main(int argc, char **argv) {
    const char *label = argc > 1 ? argv[1] : "";
    if (!cpuid_present()) {
        fprintf(stderr, "libcpuid_clock: no CPUID\n");
        return 1;
    }
    printf("libcpuid:cpu_clock_measure(1000,1)%s ", label);
    for (int i = 0; i < RUNS; ++i) printf("%s%d", i ? "," : "", cpu_clock_measure(1000, 1));
    printf("\nlibcpuid:cpu_clock_by_os()%s ", label);
    for (int i = 0; i < RUNS; ++i) printf("%s%d", i ? "," : "", cpu_clock_by_os());
    printf("\n");
    return 0;
}
