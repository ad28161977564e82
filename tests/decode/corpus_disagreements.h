// Where this library's reading of a corpus machine differs from the peer's,
// and why the register values and the vendors' documentation side with ours.
// corpus_test.cpp fails on a difference missing here and on an entry that no
// longer differs.
#pragma once

#include <cstddef>

namespace cpuprobe_test {

struct Disagreement {
    const char *machine;  // under tests/decode/corpus, without ".txt"
    const char *block;    // the peer's block: "general", "performance", ...
    // "topology" (cores/logical per package), a cache ("l1d", "l1i", "l2",
    // "l3", "l4": size KB/ways/line, "-" where unknown, "none" where absent),
    // or "flags" (the names only one side reports, among those both use)
    const char *item;
    const char *ours;
    const char *theirs;
    const char *reason;
};

extern const Disagreement kDisagreements[];
extern const std::size_t kDisagreementCount;

}  // namespace cpuprobe_test
