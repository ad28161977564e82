/* Prints every feature constant the library knows, "NUMBER NAME" a line,
 * from 1 until cpuprobe_feature_name() knows no more: what test_hosts.py
 * holds to the header's list. */
#include <stdio.h>

#include "cpuprobe_decode.h"

int main(void) {
    for (int n = 1;; ++n) {
        const char *name = NULL;
        if (cpuprobe_feature_name((cpuprobe_feature)n, &name) != CPUPROBE_OK) return 0;
        printf("%d %s\n", n, name);
    }
}
