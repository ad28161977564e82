/* Ours, live: every logical processor read with the thread pinned to each
 * in turn, the operating system's placement from sysfs, decoded, and the
 * report's facts asked. No clock measurement (that takes one second). */
#include <cpuprobe_decode.h>

#include "facts.h"
#include "live_once.h"

static long identify(const char *mode) {
    (void)mode;
    cpuprobe_machine *machine = NULL;
    if (cpuprobe_read_live(NULL, CPUPROBE_LIVE_EVERY_PROCESSOR, &machine, NULL) != CPUPROBE_OK) return -1;
    unsigned read = 0;
    const long facts = read_facts(machine);
    cpuprobe_machine_count(machine, CPUPROBE_PROCESSORS_READ, &read);
    cpuprobe_machine_free(machine);
    return facts < 0 ? -1 : (long)read;
}

int main(int argc, char **argv) { return live_once_main(argc, argv, identify); }
