/* The clock every row is timed by: CLOCK_MONOTONIC, in nanoseconds. */
#ifndef BENCH_DECODE_TIMING_H
#define BENCH_DECODE_TIMING_H

#include <time.h>

static inline long long now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

#endif
