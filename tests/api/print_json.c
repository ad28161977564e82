/* A host in C: each file named on the command line read with
 * cpuprobe_read_dump() and every machine in it printed as cpureport --json
 * prints it, source and all; a file that cannot be read gets one line on
 * stderr and exit status 3. "--live" instead reads this machine, as
 * cpureport --json --no-clock does; "--leaves FILE..." prints each machine's
 * leaves field by field, as cpureport --leaves --input does. The tests hold
 * its output to cpureport's. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cpuprobe_decode.h"

static char *read_file(const char *path, size_t *size) {
    FILE *file = fopen(path, "rb");
    if (!file) return NULL;
    size_t capacity = 1 << 16, used = 0;
    char *text = malloc(capacity);
    for (size_t got; text && (got = fread(text + used, 1, capacity - used, file)) > 0;) {
        used += got;
        if (used == capacity) {
            char *bigger = realloc(text, capacity *= 2);
            if (!bigger) free(text);
            text = bigger;
        }
    }
    fclose(file);
    *size = used;
    return text;
}

static int print_live(void) {
    cpuprobe_machine *machine = NULL;
    cpuprobe_message message;
    char *json = NULL;
    if (cpuprobe_read_live(NULL, CPUPROBE_LIVE_EVERY_PROCESSOR, &machine, &message) != CPUPROBE_OK) {
        fprintf(stderr, "live: %s\n", message.text);
        return 1;
    }
    if (cpuprobe_machine_json(machine, NULL, NULL, &json) != CPUPROBE_OK) return 1;
    fputs(json, stdout);
    cpuprobe_free(json);
    cpuprobe_machine_free(machine);
    return 0;
}

int main(int argc, char **argv) {
    if (argc == 2 && strcmp(argv[1], "--live") == 0) return print_live();
    const int leaves = argc > 1 && strcmp(argv[1], "--leaves") == 0;
    int status = 0;
    int printed = 0;
    for (int i = 1 + leaves; i < argc; ++i) {
        size_t size = 0;
        char *text = read_file(argv[i], &size);
        cpuprobe_dump *dump = NULL;
        cpuprobe_message message;
        if (!text || cpuprobe_read_dump(text, size, &dump, &message) != CPUPROBE_OK) {
            fprintf(stderr, "%s: %s\n", argv[i], text ? message.text : "cannot read");
            free(text);
            status = 3;
            continue;
        }
        free(text);
        size_t machines = 0;
        cpuprobe_dump_machine_count(dump, &machines);
        for (size_t m = 0; m < machines; ++m) {
            const cpuprobe_machine *machine = NULL;
            char *json = NULL;
            cpuprobe_dump_machine(dump, m, &machine);
            /* The path as cpureport gives it: the library adds the machine's name. */
            const char *source = argv[i];
            if (leaves) {
                /* cpureport separates the reports of several machines by a blank line. */
                if (printed++) fputs("\n", stdout);
                if (cpuprobe_machine_leaves_text(machine, source, &json) != CPUPROBE_OK) return 1;
            } else if (cpuprobe_machine_json(machine, source, NULL, &json) != CPUPROBE_OK) {
                return 1;
            }
            fputs(json, stdout);
            cpuprobe_free(json);
        }
        cpuprobe_dump_free(dump);
    }
    return status;
}
