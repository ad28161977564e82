/*
 * Reads a four-line dump in the project's own format from a string, with no section header since
 * it holds a single processor 0. It takes machine 0 and prints its vendor, its family and model in
 * hex, its microarchitecture and whether it has AVX2, then frees the dump.
 */
#include <stdio.h>
#include <string.h>

#include <cpuprobe_decode.h>

int main(void) {
    static const char text[] =
        "CPUID 00000000.0: 0000000d 68747541 444d4163 69746e65\n"
        "CPUID 00000001.0: 00a60f12 00100800 7ef8320b 178bfbff\n"
        "CPUID 00000007.0: 00000000 f1bf97a9 00000000 00000000\n"
        "CPUID 80000000.0: 80000008 68747541 444d4163 69746e65\n";
    cpuprobe_dump *dump = NULL;
    cpuprobe_message message;
    /* message is read only when the call does not return CPUPROBE_OK. */
    if (cpuprobe_read_dump(text, strlen(text), &dump, &message) != CPUPROBE_OK) {
        fprintf(stderr, "cannot read the dump: %s\n", message.text);
        return 1;
    }
    const cpuprobe_machine *machine = NULL;
    const char *vendor = NULL, *uarch = "unknown";
    unsigned family = 0, model = 0, stepping = 0;
    int avx2 = 0;
    cpuprobe_dump_machine(dump, 0, &machine);
    cpuprobe_machine_vendor(machine, &vendor);
    cpuprobe_machine_uarch(machine, &uarch); /* stays "unknown" when CPUPROBE_UNKNOWN */
    cpuprobe_machine_signature(machine, &family, &model, &stepping);
    cpuprobe_machine_has(machine, CPUPROBE_FEATURE_AVX2, &avx2);
    /* %x prints the family and model in hex, as in "family 17h". */
    printf("%s family %xh model %xh (%s), AVX2 %s\n", vendor, family, model, uarch, avx2 ? "yes" : "no");
    cpuprobe_dump_free(dump);
    return 0;
}
