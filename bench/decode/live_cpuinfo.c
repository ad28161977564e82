/* cpuinfo, live: cpuinfo_initialize() builds its whole description of the
 * machine at once (processors, cores, clusters, packages, caches, ISA). */
#include <cpuinfo.h>

#include "live_once.h"

static long identify(const char *mode) {
    (void)mode;
    if (!cpuinfo_initialize()) return -1;
    return (long)cpuinfo_get_processors_count();
}

int main(int argc, char **argv) { return live_once_main(argc, argv, identify); }
