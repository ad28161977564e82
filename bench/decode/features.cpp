// The cost of one feature query, once the machine is identified: ours by
// constant and by name, cpu_features' struct field, cpuinfo's inline
// accessor, libcpuid's flag array. Each is asked AVX2 in batches, the
// batches of the five interleaved so that none always runs on warm
// caches; a compiler barrier after each query makes every query load its
// answer again instead of asking once for the whole batch.
//
// usage: features BATCHES QUERIES_PER_BATCH
// prints one line per way of asking: "NAME MEDIAN_NS P10_NS P90_NS ANSWER"
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <cpuinfo.h>
#include <cpuinfo_x86.h>
#include <cpuprobe_decode.h>
#include <libcpuid.h>

#include "../stats.h"
#include "timing.h"

// Outside any namespace and not static: the barrier then cannot prove
// that nothing changes them, so each query reads them again.
cpu_features::X86Info cpu_features_info;
cpu_id_t libcpuid_id;

namespace {

inline void keep(int value) { asm volatile("" : : "r"(value) : "memory"); }

struct Way {
    std::string name;
    std::function<int()> ask;        // the answer, asked once
    std::function<void(int)> batch;  // `n` queries
    std::vector<double> ns_per_query;
};

}  // namespace

int main(int argc, char **argv) {
    const int batches = argc == 3 ? std::atoi(argv[1]) : 0, queries = argc == 3 ? std::atoi(argv[2]) : 0;
    if (batches < 1 || queries < 1) {
        std::fprintf(stderr, "usage: features BATCHES QUERIES_PER_BATCH\n");
        return 2;
    }
    cpuprobe_machine *machine = nullptr;
    if (cpuprobe_read_live(nullptr, CPUPROBE_LIVE_EVERY_PROCESSOR, &machine, nullptr) != CPUPROBE_OK ||
        !cpuinfo_initialize() || cpu_identify(nullptr, &libcpuid_id) != 0) {
        std::fprintf(stderr, "features: a library could not identify this machine\n");
        return 1;
    }
    cpu_features_info = cpu_features::GetX86Info();

    std::vector<Way> ways = {
        {"ours by constant",
         [&] {
             int has = 0;
             cpuprobe_machine_has(machine, CPUPROBE_FEATURE_AVX2, &has);
             return has;
         },
         [&](int n) {
             for (int i = 0; i < n; ++i) {
                 int has = 0;
                 cpuprobe_machine_has(machine, CPUPROBE_FEATURE_AVX2, &has);
                 keep(has);
             }
         },
         {}},
        {"ours by name",
         [&] {
             int has = 0;
             cpuprobe_machine_has_named(machine, "avx2", &has);
             return has;
         },
         [&](int n) {
             for (int i = 0; i < n; ++i) {
                 int has = 0;
                 cpuprobe_machine_has_named(machine, "avx2", &has);
                 keep(has);
             }
         },
         {}},
        {"cpu_features",
         [] { return int(cpu_features_info.features.avx2 != 0); },
         [](int n) {
             for (int i = 0; i < n; ++i) keep(cpu_features_info.features.avx2);
         },
         {}},
        {"cpuinfo",
         [] { return int(cpuinfo_has_x86_avx2()); },
         [](int n) {
             for (int i = 0; i < n; ++i) keep(cpuinfo_has_x86_avx2());
         },
         {}},
        {"libcpuid",
         [] { return int(libcpuid_id.flags[CPU_FEATURE_AVX2]); },
         [](int n) {
             for (int i = 0; i < n; ++i) keep(libcpuid_id.flags[CPU_FEATURE_AVX2]);
         },
         {}},
    };
    for (int b = 0; b < batches; ++b) {
        for (size_t w = 0; w < ways.size(); ++w) {
            Way &way = ways[(w + size_t(b)) % ways.size()];  // a different one first each batch
            const long long start = now_ns();
            way.batch(queries);
            way.ns_per_query.push_back(double(now_ns() - start) / queries);
        }
    }
    for (const Way &way : ways) {
        const bench::Summary s = bench::summarize(way.ns_per_query);
        std::printf("%s\t%.3f\t%.3f\t%.3f\t%d\n", way.name.c_str(), s.median, s.p10, s.p90, way.ask());
    }
    cpuprobe_machine_free(machine);
    return 0;
}
