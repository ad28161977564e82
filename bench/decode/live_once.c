#include "live_once.h"

#include <stdio.h>
#include <string.h>

#include "heap_peak.h"
#include "timing.h"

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
    printf("%lld %zu %ld\n", elapsed, heap, result);
    return result < 0;
}
