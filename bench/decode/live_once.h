/* One live identification in a fresh process, the way a program does it
 * once at start: each live_*.c program supplies `identify`, and
 * live_once_main() times it and measures its memory. run.py starts each
 * program many times. */
#ifndef BENCH_DECODE_LIVE_ONCE_H
#define BENCH_DECODE_LIVE_ONCE_H

/* Identifies this machine the library's way; `mode` picks a variant where a
 * library has several. Returns a number to show that it worked (the
 * logical processors or cores it found), negative when it failed. */
typedef long (*identify_fn)(const char *mode);

/* usage: PROGRAM MODE | PROGRAM nothing. Prints "NANOSECONDS HEAP_BYTES
 * RESULT PEAK_RSS_KIB": the call's wall time, the most bytes it held on the
 * heap at once, what `identify` returned, and the process's peak resident
 * memory; "nothing" calls nothing, and its process is the baseline the
 * others' memory is measured against. */
int live_once_main(int argc, char **argv, identify_fn identify);

#endif
