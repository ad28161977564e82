// The CPUID corpus (tests/decode/corpus, see its README): real machines'
// dumps with a peer's reading of each, compiled in by corpus_table.py so
// the tests need no files at run time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dump.h"

namespace cpuprobe_test {

// The peer writes -1 for what it does not report.
struct ExpectedCache {
    int size_kb, ways, line, instances;
};

// One block of the peer's reading: the whole package, or one core type.
struct ExpectedBlock {
    const char *purpose;          // "general", or "performance", "efficiency", ... on hybrid parts
    int family, model, stepping;  // displayed values
    int cores, logical;           // of this core type, in one package
    ExpectedCache caches[5];      // L1d, L1i, L2, L3, L4
    const char *const *flags;     // the peer's names; ends with nullptr
};

struct CorpusMachine {
    const char *path;             // under tests/decode/corpus, without ".txt"
    const char *const *lines;     // the dump, one line each; ends with nullptr
    const ExpectedBlock *blocks;  // none for machines the peer did not read
    std::size_t block_count;
    int logical_cpus_in_dump;  // as the peer counted them; -1 when not read
};

extern const CorpusMachine kCorpusMachines[];
extern const std::size_t kCorpusMachineCount;

// The machine at `path`; fails the calling test and returns nullptr when
// there is none.
const CorpusMachine *corpus_machine(std::string_view path);

// Its dump, read; a failure to read fails the calling test.
cpuprobe::decode::MachineDump read_corpus_dump(const CorpusMachine &machine);

}  // namespace cpuprobe_test
