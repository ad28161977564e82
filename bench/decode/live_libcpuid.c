/* libcpuid, live: "one" reads the processor the thread happens to run on
 * (cpuid_get_raw_data) and identifies it (cpu_identify); "all" reads every
 * logical processor with the thread pinned to each (cpuid_get_all_raw_data)
 * and identifies each kind of core (cpu_identify_all). */
#include <string.h>

#include <libcpuid.h>

#include "live_once.h"

static long identify_one(void) {
    struct cpu_raw_data_t raw;
    struct cpu_id_t id;
    if (cpuid_get_raw_data(&raw) != 0 || cpu_identify(&raw, &id) != 0) return -1;
    return id.total_logical_cpus;
}

static long identify_all(void) {
    struct cpu_raw_data_array_t raw;
    struct system_id_t system;
    if (cpuid_get_all_raw_data(&raw) != 0) return -1;
    const int status = cpu_identify_all(&raw, &system);
    const long read = (long)raw.num_raw;
    cpuid_free_raw_data_array(&raw);
    if (status != 0) return -1;
    cpuid_free_system_id(&system);
    return read;
}

static long identify(const char *mode) {
    if (strcmp(mode, "one") == 0) return identify_one();
    if (strcmp(mode, "all") == 0) return identify_all();
    return -1;
}

int main(int argc, char **argv) { return live_once_main(argc, argv, identify); }
