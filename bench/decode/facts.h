/* The facts a report holds, read from a machine through the public
 * interface: what a host asks after reading a machine, so that the
 * benchmark times reading and asking as a host does both. */
#ifndef BENCH_DECODE_FACTS_H
#define BENCH_DECODE_FACTS_H

#include <cpuprobe_decode.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Asks every fact of cpureport's summary (vendor, brand, signature, uarch,
 * codename, hypervisor, counts and their basis, core types, the package's
 * caches, the feature list, the declared clocks) and returns a number that
 * depends on the answers, so that no call can be left out: negative when
 * a call failed. */
long read_facts(const cpuprobe_machine *machine);

#ifdef __cplusplus
}
#endif

#endif
