// libcpuid over the same dump files: "one" reads the file's first logical
// processor (cpuid_deserialize_raw_data) and identifies it (cpu_identify);
// "all" reads every processor (cpuid_deserialize_all_raw_data) and
// identifies each kind of core (cpu_identify_all). Both read the file
// themselves: libcpuid reads dumps by path only.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <libcpuid.h>

#include "dump_timing.h"

namespace {

// A host would see these; the benchmark keeps the formatting and drops the lines.
void quiet(const char *) {}

bool identify_one(const std::string &path) {
    cpu_raw_data_t raw;
    cpu_id_t id;
    return cpuid_deserialize_raw_data(&raw, path.c_str()) == 0 && cpu_identify(&raw, &id) == 0;
}

bool identify_all(const std::string &path) {
    cpu_raw_data_array_t raw;
    system_id_t system;
    if (cpuid_deserialize_all_raw_data(&raw, path.c_str()) != 0) return false;
    const bool ok = cpu_identify_all(&raw, &system) == 0;
    cpuid_free_raw_data_array(&raw);
    if (ok) cpuid_free_system_id(&system);
    return ok;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4 || std::atoi(argv[3]) < 1 || (std::strcmp(argv[1], "one") != 0 && std::strcmp(argv[1], "all") != 0)) {
        std::fprintf(stderr, "usage: dumps_libcpuid one|all LIST REPEATS\n");
        return 2;
    }
    cpuid_set_warn_function(quiet);
    const bench::DecodeOnce decode = std::strcmp(argv[1], "one") == 0 ? identify_one : identify_all;
    // A dump that kills libcpuid (cpu_identify_all divides by zero on some)
    // is tried once in a child, counted, and left out of the timing.
    std::vector<std::string> paths;
    for (const std::string &path : bench::read_list(argv[2])) {
        if (bench::survives(path, decode)) {
            paths.push_back(path);
        } else {
            std::printf("killed\t%s\n", path.c_str());
        }
    }
    return bench::time_dumps(paths, std::atoi(argv[3]), decode);
}
