// The decoder against the corpus of real machines and a peer's reading of
// each (tests/decode/corpus/README.md). The peer is not ground truth: where
// the two differ, the difference and the reason the registers side with us
// are recorded in corpus_disagreements.cpp, and each test checks that table
// both ways.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "corpus_disagreements.h"
#include "decode/decode.h"
#include "fixtures.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::Cache;
using cpuprobe::CacheType;
using cpuprobe::CpuInfo;

// One decoded machine beside the peer's reading.
struct Reading {
    const CorpusMachine *machine;
    CpuInfo info;
};

const std::vector<Reading> &readings() {
    static const std::vector<Reading> all = [] {
        std::vector<Reading> out;
        for (std::size_t i = 0; i < kCorpusMachineCount; ++i) {
            const CorpusMachine &m = kCorpusMachines[i];
            if (m.block_count == 0) continue;
            out.push_back({&m, cpuprobe::decode::decode(corpus_dump(m))});
        }
        return out;
    }();
    return all;
}

// What the peer's block corresponds to: the package, or one core type.
struct View {
    std::optional<unsigned> cores, logical;
    const std::vector<Cache> *caches = nullptr;
};

View view_of(const Reading &r, const PeerBlock &block) {
    static const std::vector<Cache> none;
    if (r.machine->block_count == 1) return {r.info.cores, r.info.logical_processors, &r.info.caches};
    for (const auto &type : r.info.core_types) {
        if (type.type == block.purpose) return {type.cores, type.logical_processors, &type.caches};
    }
    return {std::nullopt, std::nullopt, &none};
}

std::string count(std::optional<unsigned> n) { return n ? std::to_string(*n) : "-"; }
std::string count(int n) { return n < 0 ? "-" : std::to_string(n); }

struct Slot {
    const char *name;
    unsigned level;
    CacheType type;
};
constexpr Slot kSlots[] = {{"l1d", 1, CacheType::data},
                           {"l1i", 1, CacheType::instruction},
                           {"l2", 2, CacheType::unified},
                           {"l3", 3, CacheType::unified},
                           {"l4", 4, CacheType::unified}};

std::string ours_text(const std::vector<Cache> &caches, const Slot &slot) {
    std::string text;
    for (const Cache &c : caches) {
        if (c.level != slot.level || c.type != slot.type) continue;
        if (!text.empty()) text += " + ";
        text += std::to_string(c.size_bytes / 1024) + "/" + count(c.ways) + "/" + count(c.line_bytes);
    }
    return text.empty() ? "none" : text;
}

std::string theirs_text(const PeerCache &c) {
    if (c.size_kb <= 0) return "none";
    return std::to_string(c.size_kb) + "/" + count(c.ways) + "/" + count(c.line);
}

struct Difference {
    std::string unit;  // what it counts against: a cache of a machine, a machine, ...
    std::string machine, block, item, ours, theirs;
};

// Tallies one kind of comparison and checks its differences against the table.
class Tally {
public:
    explicit Tally(std::set<std::string> items) : items_(std::move(items)) {}

    void compared(unsigned units, unsigned agreeing) {
        compared_ += units;
        agreeing_ += agreeing;
    }

    // A difference, which `units` of the compared ones share with any other
    // difference of the same unit.
    void differs(const std::string &unit, unsigned units, Difference d) {
        d.unit = unit;
        unit_weight_[unit] = units;
        differences_.push_back(std::move(d));
    }

    // Every difference recorded with the same values, every record of these
    // items still a difference; then the figures.
    void check(const char *what) const {
        std::set<std::size_t> used;
        std::set<std::string> unexplained;
        for (const Difference &diff : differences_) {
            const Disagreement *entry = find(diff, used);
            if (!entry) {
                unexplained.insert(diff.unit);
                ADD_FAILURE() << "unrecorded difference, add it with its reason to corpus_disagreements.cpp:\n    {\""
                              << diff.machine << "\", \"" << diff.block << "\", \"" << diff.item << "\", \""
                              << diff.ours << "\", \"" << diff.theirs << "\", REASON},";
            } else if (entry->ours != diff.ours || entry->theirs != diff.theirs) {
                unexplained.insert(diff.unit);
                ADD_FAILURE() << diff.machine << " " << diff.item << ": recorded ours \"" << entry->ours
                              << "\", theirs \"" << entry->theirs << "\"; now ours \"" << diff.ours << "\", theirs \""
                              << diff.theirs << "\"";
            }
        }
        for (std::size_t i = 0; i < kDisagreementCount; ++i) {
            const Disagreement &e = kDisagreements[i];
            if (items_.count(e.item) && !used.count(i)) {
                ADD_FAILURE() << "stale record: " << e.machine << " " << e.block << " " << e.item
                              << " no longer differs; remove it from corpus_disagreements.cpp";
            }
        }
        unsigned recorded = 0;
        for (const auto &[unit, weight] : unit_weight_) {
            if (!unexplained.count(unit)) recorded += weight;
        }
        std::printf("%s: %u compared, %u agreeing, %u differing for a recorded reason\n", what, compared_, agreeing_,
                    recorded);
        EXPECT_GE(100 * (agreeing_ + recorded), 99 * compared_) << what << ": less than 99% agree or are explained";
    }

private:
    const Disagreement *find(const Difference &diff, std::set<std::size_t> &used) const {
        for (std::size_t i = 0; i < kDisagreementCount; ++i) {
            const Disagreement &e = kDisagreements[i];
            if (diff.machine == e.machine && diff.block == e.block && diff.item == e.item) {
                used.insert(i);
                return &e;
            }
        }
        return nullptr;
    }

    std::set<std::string> items_;
    unsigned compared_ = 0, agreeing_ = 0;
    std::vector<Difference> differences_;
    std::map<std::string, unsigned> unit_weight_;
};

TEST(Corpus, EveryDumpDecodes) {
    // Including the machine the peer did not read (a hypervisor's odd answers).
    for (std::size_t i = 0; i < kCorpusMachineCount; ++i) {
        SCOPED_TRACE(kCorpusMachines[i].path);
        const auto dump = corpus_dump(kCorpusMachines[i]);
        ASSERT_FALSE(dump.processors.empty());
        const CpuInfo info = cpuprobe::decode::decode(dump);
        EXPECT_FALSE(info.vendor.empty());
        for (const Cache &c : info.caches) {
            EXPECT_GT(c.size_bytes, 0u);
            EXPECT_TRUE(c.level >= 1 && c.level <= 4) << c.level;
        }
    }
}

TEST(Corpus, FamilyModelAndSteppingAgreeEverywhere) {
    unsigned compared = 0;
    for (const Reading &r : readings()) {
        for (std::size_t b = 0; b < r.machine->block_count; ++b) {
            const PeerBlock &block = r.machine->blocks[b];
            SCOPED_TRACE(std::string(r.machine->path) + " " + block.purpose);
            EXPECT_EQ(r.info.family, unsigned(block.family));
            EXPECT_EQ(r.info.model, unsigned(block.model));
            EXPECT_EQ(r.info.stepping, unsigned(block.stepping));
            ++compared;
        }
    }
    std::printf("signatures: %u compared\n", compared);
    EXPECT_GT(compared, 90u);
}

TEST(Corpus, CacheSizeWaysAndLineAgreeOrDifferForARecordedReason) {
    Tally tally({"l1d", "l1i", "l2", "l3", "l4"});
    for (const Reading &r : readings()) {
        for (std::size_t b = 0; b < r.machine->block_count; ++b) {
            const PeerBlock &block = r.machine->blocks[b];
            const View view = view_of(r, block);
            for (std::size_t s = 0; s < 5; ++s) {
                const std::string ours = ours_text(*view.caches, kSlots[s]);
                const std::string theirs = theirs_text(block.caches[s]);
                if (ours == "none" && theirs == "none") continue;  // neither side has this cache
                tally.compared(1, ours == theirs);
                const std::string unit = std::string(r.machine->path) + " " + block.purpose + " " + kSlots[s].name;
                if (ours != theirs)
                    tally.differs(unit, 1, {"", r.machine->path, block.purpose, kSlots[s].name, ours, theirs});
            }
        }
    }
    tally.check("caches");
}

TEST(Corpus, CoresAndLogicalProcessorsAgreeOrDifferForARecordedReason) {
    Tally tally({"topology"});
    for (const Reading &r : readings()) {
        // A machine counts once; on hybrid parts every core type must agree.
        bool agrees = true;
        for (std::size_t b = 0; b < r.machine->block_count; ++b) {
            const PeerBlock &block = r.machine->blocks[b];
            const View view = view_of(r, block);
            const std::string ours = count(view.cores) + "/" + count(view.logical);
            const std::string theirs = count(block.cores) + "/" + count(block.logical);
            if (ours == theirs) continue;
            agrees = false;
            tally.differs(r.machine->path, 1, {"", r.machine->path, block.purpose, "topology", ours, theirs});
        }
        tally.compared(1, agrees);
    }
    tally.check("machines");
}

// libcpuid's names where Linux spells the same bit otherwise. Its
// "aperfmperf" is AMD's 0x80000007 EDX bit 10 (a read-only effective
// frequency interface), which Linux does not name; Linux's aperfmperf is leaf
// 6 ECX bit 0: the two are not compared (an empty name).
std::string linux_name(const std::string &peer) {
    static const std::map<std::string, std::string> names = {{"pclmul", "pclmulqdq"},
                                                             {"fma3", "fma"},
                                                             {"dts64", "dtes64"},
                                                             {"xd", "nx"},
                                                             {"avx512vbmi2", "avx512_vbmi2"},
                                                             {"avx512vnni", "avx512_vnni"},
                                                             {"hwpstate", "hw_pstate"},
                                                             {"pfi", "proc_feedback"},
                                                             {"pa", "acc_power"},
                                                             {"aperfmperf", ""}};
    const auto found = names.find(peer);
    return found == names.end() ? peer : found->second;
}

TEST(Corpus, FlagsBothSidesNameAgreeOrDifferForARecordedReason) {
    // Compared: the names both decoders use somewhere in the corpus. The
    // peer's others (AMD power management, osxsave, ...) Linux does not print.
    std::set<std::string> ours_anywhere, theirs_anywhere;
    std::vector<std::pair<std::set<std::string>, std::set<std::string>>> sets;
    for (const Reading &r : readings()) {
        std::set<std::string> ours(r.info.features.begin(), r.info.features.end()), theirs;
        for (const char *const *f = r.machine->blocks[0].flags; *f; ++f) {
            if (!linux_name(*f).empty()) theirs.insert(linux_name(*f));
        }
        ours_anywhere.insert(ours.begin(), ours.end());
        theirs_anywhere.insert(theirs.begin(), theirs.end());
        sets.emplace_back(ours, theirs);
    }
    std::set<std::string> vocabulary;
    for (const auto &name : ours_anywhere) {
        if (theirs_anywhere.count(name)) vocabulary.insert(name);
    }
    ASSERT_GT(vocabulary.size(), 80u);

    Tally tally({"flags"});
    for (std::size_t i = 0; i < readings().size(); ++i) {
        const Reading &r = readings()[i];
        std::string only_ours, only_theirs;
        unsigned differing = 0;
        for (const auto &name : vocabulary) {
            const bool o = sets[i].first.count(name), t = sets[i].second.count(name);
            if (o == t) continue;
            ++differing;
            (o ? only_ours : only_theirs) += (o ? only_ours : only_theirs).empty() ? "+" + name : " +" + name;
        }
        const auto names = static_cast<unsigned>(vocabulary.size());
        tally.compared(names, names - differing);
        if (differing != 0) {
            tally.differs(r.machine->path, differing,
                          {"", r.machine->path, r.machine->blocks[0].purpose, "flags", only_ours, only_theirs});
        }
    }
    tally.check("flags (machine x name)");
}

}  // namespace
}  // namespace cpuprobe_test
