// Each (leaf, subleaf) is asked of a logical processor at most once, and
// what decoding needs is exactly what recording a processor keeps: live,
// cpureport records every logical processor once and decodes the recording.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "cpu_info_text.h"
#include "decode/decode.h"
#include "fixtures.h"
#include "model/leaf_walk.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CpuidSource;
using cpuprobe::Machine;
using cpuprobe::Registers;

// A processor that counts what it is asked.
class CountingSource final : public CpuidSource {
public:
    explicit CountingSource(const CpuidSource &inner) : inner_(inner) {}
    Registers query(uint32_t leaf, uint32_t subleaf) const override {
        ++asked_[{leaf, subleaf}];
        return inner_.query(leaf, subleaf);
    }
    // The first (leaf, subleaf) asked more than once, as text; empty if none.
    std::string asked_twice() const {
        for (const auto &[key, times] : asked_) {
            if (times > 1) return std::to_string(key.first) + "." + std::to_string(key.second);
        }
        return {};
    }
    std::size_t distinct() const { return asked_.size(); }

private:
    const CpuidSource &inner_;
    mutable std::map<std::pair<uint32_t, uint32_t>, unsigned> asked_;
};

TEST(ReadOnce, RecordingAndDecodingAskEachLeafOnceAndNeedNothingTheRecordingLacks) {
    std::size_t sections = 0;
    for (std::size_t m = 0; m < kCorpusMachineCount; ++m) {
        const CorpusMachine &machine = kCorpusMachines[m];
        SCOPED_TRACE(machine.path);
        const Machine dump = corpus_dump(machine);
        Machine recorded;
        for (const auto &section : dump.processors) {
            const CountingSource live(section.cpuid);
            recorded.processors.push_back({cpuprobe::record_processor(live), section.number, std::nullopt});
            EXPECT_EQ(live.asked_twice(), "") << "cpu " << section.number << ": asked twice while recording";
            EXPECT_GT(live.distinct(), 1u);

            const CountingSource direct(section.cpuid);
            cpuprobe::decode::decode(direct);
            EXPECT_EQ(direct.asked_twice(), "") << "cpu " << section.number << ": asked twice while decoding";
            ++sections;
        }
        // Decoding what was recorded tells the same as decoding the dump:
        // no decoder reads a leaf or subleaf the recording leaves out.
        EXPECT_EQ(describe(cpuprobe::decode::decode(recorded)), describe(cpuprobe::decode::decode(dump)));
    }
    EXPECT_GT(sections, 500u);
}

}  // namespace
}  // namespace cpuprobe_test
