// The tests' dumps, compiled in by embed_dumps.py so the tests need no files
// at run time: the hand-made ones of tests/decode/dumps by name (k_NAME), and
// the corpus of real machines (tests/decode/corpus, see its README) with a
// peer's reading of each. And the one way the tests read any of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dumps/dump_file.h"
#include "embedded_dumps.h"
#include "model/recorded_cpuid.h"

namespace cpuprobe_test {

// The peer writes -1 for what it does not report.
struct PeerCache {
    int size_kb, ways, line, instances;
};

// One block of the peer's reading: the whole package, or one core type.
struct PeerBlock {
    const char *purpose;          // "general", or "performance", "efficiency", ... on hybrid parts
    int family, model, stepping;  // displayed values
    int cores, logical;           // of this core type, in one package
    PeerCache caches[5];          // L1d, L1i, L2, L3, L4
    const char *const *flags;     // the peer's names; ends with nullptr
};

struct CorpusMachine {
    const char *path;         // under tests/decode/corpus, without ".txt"
    const char *const *text;  // the dump in pieces, each a whole number of lines; ends with nullptr
    const PeerBlock *blocks;  // none for machines the peer did not read
    std::size_t block_count;
    int logical_cpus_in_dump;  // as the peer counted them; -1 when not read
};

extern const CorpusMachine kCorpusMachines[];
extern const std::size_t kCorpusMachineCount;

// `text` read as a dump of one machine: its answers and warnings, or why
// it was refused (a file of several machines is).
struct DumpRead {
    bool ok = false;
    cpuprobe::Machine machine;
    std::vector<cpuprobe::dumps::DumpProblem> warnings;
    cpuprobe::dumps::DumpProblem error;
};
DumpRead read(std::string_view text);

// `text` read as a dump; a failure to read it fails the calling test,
// naming `what`.
cpuprobe::Machine read_machine(std::string_view text, std::string_view what = "dump");

// The dump of a corpus machine, whole.
std::string text_of(const CorpusMachine &machine);

// A corpus machine's dump, read; by its path, it fails the calling test and
// is empty when there is none.
cpuprobe::Machine corpus_dump(const CorpusMachine &machine);
cpuprobe::Machine corpus_dump(std::string_view path);

// The first logical processor of a dump.
cpuprobe::RecordedCpuid first_processor(std::string_view text);

// The value of a "#   key: value" comment line of a dump.
std::string dump_comment(std::string_view text, const std::string &key);

}  // namespace cpuprobe_test
