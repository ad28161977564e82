/* The peak of bytes held on the C heap, counted by this process's own
 * malloc family (heap_peak.c), which every library in the process calls:
 * the identification's own allocations, without the pages the kernel or
 * the loader map for it. */
#ifndef BENCH_DECODE_HEAP_PEAK_H
#define BENCH_DECODE_HEAP_PEAK_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Starts a measurement: the peak so far becomes what is held now. */
void heap_peak_reset(void);
/* The most bytes held at once since heap_peak_reset(), beyond what was held then. */
size_t heap_peak_since_reset(void);

#ifdef __cplusplus
}
#endif

#endif
