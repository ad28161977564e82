#include "live_once.h"

#include <stdio.h>
#include <string.h>

#include "heap_peak.h"
#include "timing.h"

/* The process's peak resident set in KiB (VmHWM): the high-water mark of its
 * own address space, which exec began afresh. ru_maxrss as wait4() reports
 * it would not do: exec carries the forking parent's peak into it, and a
 * Python parent's dwarfs what is measured here. */
static long peak_resident_kib(void) {
    FILE *status = fopen("/proc/self/status", "r");
    char line[256];
    long kib = -1;
    while (status && fgets(line, sizeof(line), status))
        if (sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    if (status) fclose(status);
    return kib;
}

int live_once_main(int argc, char **argv, identify_fn identify) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s MODE | nothing\n", argv[0]);
        return 2;
    }
    const int nothing = strcmp(argv[1], "nothing") == 0;
    heap_peak_reset();
    const long long start = now_ns();
    const long result = nothing ? 0 : identify(argv[1]);
    const long long elapsed = now_ns() - start;
    const size_t heap = heap_peak_since_reset();
    printf("%lld %zu %ld %ld\n", elapsed, heap, result, peak_resident_kib());
    return result < 0;
}
