/* A dump file's report, in C: for each file named on the command line,
 * every machine it holds with its vendor, signature, names, counts and
 * caches. Unknown facts print as "unknown". The tests hold it to
 * cpureport --json on the same files.
 *
 *   dump_report DUMP...
 */
#include <stdio.h>
#include <stdlib.h>

#include <cpuprobe_decode.h>

/* The file's bytes, or NULL; *size is their number. */
static char *read_file(const char *path, size_t *size) {
    /* Starts with a 64 KiB buffer and doubles it each time it fills; the loop ends when fread
       returns nothing or realloc fails. */
    FILE *file = fopen(path, "rb");
    char *text = NULL;
    size_t capacity = 0;
    *size = 0;
    if (!file) return NULL;
    for (;;) {
        if (*size == capacity) {
            char *bigger = realloc(text, capacity = capacity ? 2 * capacity : 1 << 16);
            if (!bigger) break;
            text = bigger;
        }
        size_t got = fread(text + *size, 1, capacity - *size, file);
        if (got == 0) break;
        *size += got;
    }
    /* A full buffer after the loop means the last realloc failed. A file of exactly 64 KiB does
       not end that way, because the loop grows the buffer once more before its final fread returns
       0. */
    if (ferror(file) || *size == capacity) { /* a read error, or out of memory */
        free(text);
        text = NULL;
    }
    fclose(file);
    return text;
}

/* The value is printed only when the call returns CPUPROBE_OK; any other result prints "unknown". */
static void print_count(const cpuprobe_machine *machine, const char *label, cpuprobe_count which) {
    unsigned value = 0;
    if (cpuprobe_machine_count(machine, which, &value) == CPUPROBE_OK) {
        printf("%s: %u\n", label, value);
    } else {
        printf("%s: unknown\n", label);
    }
}

/* -1 means the registers do not tell. */
static void print_field(const char *label, long long value) {
    if (value < 0) {
        printf(", %s unknown", label);
    } else {
        printf(", %s %lld", label, value);
    }
}

static void print_caches(const cpuprobe_machine *machine) {
    /* Indexed by cache.type; index 0 gets an empty word. */
    static const char *const types[] = {"", "data", "instruction", "unified"};
    size_t count = 0;
    /* Only the caches counted per package are listed. */
    cpuprobe_machine_cache_count(machine, CPUPROBE_PACKAGE, &count);
    for (size_t i = 0; i < count; ++i) {
        cpuprobe_cache cache;
        cpuprobe_machine_cache(machine, CPUPROBE_PACKAGE, i, &cache);
        printf("cache: L%u %s, %llu KiB", cache.level, types[cache.type],
               (unsigned long long)(cache.size_bytes / 1024));
        print_field("ways", cache.ways);
        print_field("line bytes", cache.line_bytes);
        print_field("shared by", cache.shared_by);
        print_field("instances", cache.instances);
        printf("\n");
    }
}

static void print_machine(const cpuprobe_machine *machine, const char *path) {
    /* Indexed by the basis value, so the order of the words follows cpuprobe_basis. */
    static const char *const bases[] = {"os", "apic_ids", "declared", "maximum"};
    const char *name = "", *vendor = "", *brand = "", *uarch = "unknown", *codename = "unknown";
    unsigned family = 0, model = 0, stepping = 0;
    cpuprobe_basis basis = CPUPROBE_BASIS_OS;

    cpuprobe_machine_name(machine, &name);
    cpuprobe_machine_vendor(machine, &vendor);
    cpuprobe_machine_brand(machine, &brand);
    cpuprobe_machine_uarch(machine, &uarch); /* each stays "unknown" when CPUPROBE_UNKNOWN */
    cpuprobe_machine_codename(machine, &codename);
    /* The machine's name, when it has one, follows the path in parentheses. */
    printf("== %s%s%s%s\n", path, name[0] ? " (" : "", name, name[0] ? ")" : "");
    printf("vendor: %s\nbrand: %s\n", vendor, brand);
    if (cpuprobe_machine_signature(machine, &family, &model, &stepping) == CPUPROBE_OK) {
        /* Printed in decimal here, where dump_facts prints hex. */
        printf("signature: family %u, model %u, stepping %u\n", family, model, stepping);
    } else {
        printf("signature: unknown\n");
    }
    printf("uarch: %s\ncodename: %s\n", uarch, codename);
    print_count(machine, "packages", CPUPROBE_PACKAGES);
    print_count(machine, "cores per package", CPUPROBE_CORES);
    print_count(machine, "logical processors per package", CPUPROBE_LOGICAL_PROCESSORS);
    if (cpuprobe_machine_basis(machine, &basis) == CPUPROBE_OK) {
        printf("counted from: %s\n", bases[basis]);
    } else {
        printf("counted from: unknown\n");
    }
    print_caches(machine);
}

int main(int argc, char **argv) {
    /* A failed file sets the exit status to 1, and the remaining files are still read. */
    int status = 0;
    if (argc < 2) {
        fprintf(stderr, "usage: dump_report DUMP...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        size_t size = 0, machines = 0;
        char *text = read_file(argv[i], &size);
        cpuprobe_dump *dump = NULL;
        cpuprobe_message message;
        if (!text) {
            fprintf(stderr, "%s: cannot read the file\n", argv[i]);
            status = 1;
            continue;
        }
        if (cpuprobe_read_dump(text, size, &dump, &message) != CPUPROBE_OK) {
            fprintf(stderr, "%s: %s\n", argv[i], message.text);
            free(text);
            status = 1;
            continue;
        }
        free(text); /* the dump keeps nothing of it */
        /* Each machine is printed as its own "==" block headed by the same path. */
        cpuprobe_dump_machine_count(dump, &machines);
        for (size_t m = 0; m < machines; ++m) {
            const cpuprobe_machine *machine = NULL;
            cpuprobe_dump_machine(dump, m, &machine);
            print_machine(machine, argv[i]);
        }
        cpuprobe_dump_free(dump);
    }
    return status;
}
