#include "facts.h"

#include <string.h>

typedef cpuprobe_status (*text_fact)(const cpuprobe_machine *, const char **);

/* A text fact counts by its length; a failed call marks the reading failed. */
static long text(const cpuprobe_machine *machine, text_fact fact, int *failed) {
    const char *value = NULL;
    const cpuprobe_status status = fact(machine, &value);
    if (status < 0) *failed = 1;
    return status == CPUPROBE_OK && value ? (long)strlen(value) : 0;
}

long read_facts(const cpuprobe_machine *machine) {
    int failed = 0;
    long sum = text(machine, cpuprobe_machine_vendor, &failed) + text(machine, cpuprobe_machine_brand, &failed) +
               text(machine, cpuprobe_machine_uarch, &failed) + text(machine, cpuprobe_machine_codename, &failed);
    unsigned family = 0, model = 0, stepping = 0;
    if (cpuprobe_machine_signature(machine, &family, &model, &stepping) < 0) return -1;
    sum += family + model + stepping;
    int present = 0;
    const char *name = NULL;
    if (cpuprobe_machine_hypervisor(machine, &present, &name) < 0) return -1;
    sum += present && name ? (long)strlen(name) : 0;
    for (int which = CPUPROBE_PACKAGES; which <= CPUPROBE_PROCESSORS_UNREAD; ++which) {
        unsigned n = 0;
        if (cpuprobe_machine_count(machine, (cpuprobe_count)which, &n) < 0) return -1;
        sum += n;
    }
    cpuprobe_basis basis = CPUPROBE_BASIS_OS;
    if (cpuprobe_machine_basis(machine, &basis) < 0) return -1;
    size_t types = 0, caches = 0, features = 0;
    if (cpuprobe_machine_core_type_count(machine, &types) < 0) return -1;
    for (size_t t = 0; t < types; ++t) {
        if (cpuprobe_core_type_name(machine, t, &name) < 0) return -1;
        sum += (long)strlen(name);
    }
    if (cpuprobe_machine_cache_count(machine, CPUPROBE_PACKAGE, &caches) < 0) return -1;
    for (size_t i = 0; i < caches; ++i) {
        cpuprobe_cache cache;
        if (cpuprobe_machine_cache(machine, CPUPROBE_PACKAGE, i, &cache) < 0) return -1;
        sum += (long)(cache.size_bytes >> 10);
    }
    if (cpuprobe_machine_feature_count(machine, &features) < 0) return -1;
    sum += (long)features;
    for (int which = CPUPROBE_BASE_MHZ; which <= CPUPROBE_BUS_MHZ; ++which) {
        unsigned mhz = 0;
        if (cpuprobe_machine_declared_mhz(machine, (cpuprobe_declared_clock)which, &mhz) < 0) return -1;
        sum += mhz;
    }
    return failed ? -1 : sum + (long)basis;
}
