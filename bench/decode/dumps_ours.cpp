// Ours over dump files: "memory" reads each file's text beforehand and
// times cpuprobe_read_dump() on it, as a host that has the text does;
// "path" times cpuprobe_read_dump_path(), which reads the file too, as
// libcpuid's deserializer does. Either way every machine of the dump is
// decoded and the report's facts are asked.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <cpuprobe_decode.h>

#include "dump_timing.h"
#include "facts.h"

namespace {

bool facts_of_every_machine(cpuprobe_dump *dump) {
    size_t count = 0;
    bool ok = cpuprobe_dump_machine_count(dump, &count) == CPUPROBE_OK && count > 0;
    for (size_t i = 0; ok && i < count; ++i) {
        const cpuprobe_machine *machine = nullptr;
        ok = cpuprobe_dump_machine(dump, i, &machine) == CPUPROBE_OK && read_facts(machine) >= 0;
    }
    cpuprobe_dump_free(dump);
    return ok;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4 || std::atoi(argv[3]) < 1 ||
        (std::strcmp(argv[1], "memory") != 0 && std::strcmp(argv[1], "path") != 0)) {
        std::fprintf(stderr, "usage: dumps_ours memory|path LIST REPEATS\n");
        return 2;
    }
    const auto paths = bench::read_list(argv[2]);
    const int repeats = std::atoi(argv[3]);
    if (std::strcmp(argv[1], "path") == 0) {
        return bench::time_dumps(paths, repeats, [](const std::string &path) {
            cpuprobe_dump *dump = nullptr;
            return cpuprobe_read_dump_path(path.c_str(), &dump, nullptr) == CPUPROBE_OK && facts_of_every_machine(dump);
        });
    }
    std::map<std::string, std::string> texts;
    for (const std::string &path : paths) texts[path] = bench::read_bytes(path);
    return bench::time_dumps(paths, repeats, [&texts](const std::string &path) {
        const std::string &text = texts.at(path);
        cpuprobe_dump *dump = nullptr;
        return cpuprobe_read_dump(text.data(), text.size(), &dump, nullptr) == CPUPROBE_OK &&
               facts_of_every_machine(dump);
    });
}
