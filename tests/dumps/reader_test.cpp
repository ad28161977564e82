// Reading saved dumps whatever their format: the three formats give the
// answers of the same processor, our own format gives back whatever any of
// them read, normal text variations read the same, and every machine of the
// corpus reads. How a file splits into processors: sections_test.cpp; the
// register-dump lines: register_dump_test.cpp; libcpuid's format:
// libcpuid_format_test.cpp; what a reader warns about and refuses:
// problems_test.cpp; our own format written and read back:
// own_format_test.cpp; the bounds: bounds_test.cpp.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dump_round_trip.h"
#include "dump_text.h"
#include "fixtures.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::RecordedCpuid;

// The fixtures render our own dumps of two processors in the foreign formats:
// reader_xeon_register_dump.txt is intel_xeon_kvm.txt as CPU-info tools write
// it today ([SL] tags, banners, header pairs); reader_xeon_untagged_register_
// dump.txt as older tools did (no colon, no tags, leaf 0xD without subleaf 1);
// reader_epyc_libcpuid.txt is amd_epyc_7742.txt as libcpuid writes it (fixed
// entry counts). Each has a second logical processor with another APIC ID.

bool carried_by_every_format(uint32_t, uint32_t) { return true; }

// Without tags every subleaf is placed by its leaf's rule; the rendering
// leaves out leaf 0xD's subleaf 1, as older tools did.
bool carried_untagged(uint32_t leaf, uint32_t subleaf) { return !(leaf == 0xD && subleaf == 1); }

// libcpuid's tables: 32 basic and 32 extended leaves, and the subleaves of
// leaves 4 (8), 0xB, 0x12, 0x14 and 0x8000001D (4 each).
bool carried_by_libcpuid(uint32_t leaf, uint32_t subleaf) {
    if (leaf == 0x4) return subleaf < 8;
    if (leaf == 0xB || leaf == 0x12 || leaf == 0x14 || leaf == 0x8000001D) return subleaf < 4;
    return subleaf == 0 && (leaf < 32 || (leaf >= 0x80000000u && leaf < 0x80000020u));
}

struct Rendering {
    const char *name;
    std::string_view text;
    std::string_view own;  // the same processor in our own format
    std::vector<unsigned> numbers;
    std::vector<unsigned> apic_ids;  // leaf 1 EBX[31:24] of each section
    bool (*carried)(uint32_t leaf, uint32_t subleaf);
};

// clang-format off
const Rendering kRenderings[] = {
    {"register dump", k_reader_xeon_register_dump, k_intel_xeon_kvm, {0, 1}, {7, 6}, carried_by_every_format},
    {"untagged register dump", k_reader_xeon_untagged_register_dump, k_intel_xeon_kvm, {1, 2}, {7, 6}, carried_untagged},
    {"libcpuid", k_reader_epyc_libcpuid, k_amd_epyc_7742, {0, 1}, {0, 1}, carried_by_libcpuid},
};
// clang-format on

TEST(ReadDump, ForeignFormatsGiveTheAnswersOfOurOwn) {
    for (const Rendering &rendering : kRenderings) {
        SCOPED_TRACE(rendering.name);
        const DumpRead got = read(rendering.text);
        ASSERT_TRUE(got.ok) << "line " << got.error.line << ": " << got.error.message;
        const RecordedCpuid own = first_processor(rendering.own);
        ASSERT_EQ(got.machine.processors.size(), rendering.numbers.size());
        for (std::size_t i = 0; i < got.machine.processors.size(); ++i) {
            const auto &section = got.machine.processors[i];
            EXPECT_EQ(section.number, rendering.numbers[i]);
            EXPECT_EQ(section.cpuid.query(1, 0).ebx >> 24, rendering.apic_ids[i]);
        }
        const RecordedCpuid &first = got.machine.processors.front().cpuid;
        for (const auto &[key, registers] : own.answers()) {
            const auto [leaf, subleaf] = key;
            SCOPED_TRACE(testing::Message() << std::hex << "leaf " << leaf << " subleaf " << subleaf);
            if (rendering.carried(leaf, subleaf)) {
                EXPECT_TRUE(first.has(leaf, subleaf));
                EXPECT_EQ(first.query(leaf, subleaf), registers);
            } else {
                EXPECT_FALSE(first.has(leaf, subleaf));
            }
        }
    }
}

TEST(ReadDump, EveryFixtureReadsBackFromOurOwnFormat) {
    for (const Rendering &rendering : kRenderings) {
        SCOPED_TRACE(rendering.name);
        const DumpRead first = read(rendering.text);
        ASSERT_TRUE(first.ok);
        const DumpRead again = read(write_own_dump(first.machine));
        ASSERT_TRUE(again.ok) << "line " << again.error.line << ": " << again.error.message;
        EXPECT_EQ(dump_difference(first.machine, again.machine), "");
    }
}

TEST(ReadDump, NormalTextVariationsReadTheSame) {
    struct Variation {
        const char *name;
        std::function<std::string(const std::string &)> apply;
    };
    // clang-format off
    const Variation variations[] = {
        {"CRLF line ends", [](const std::string &t) { return replace_all(t, "\n", "\r\n"); }},
        {"a UTF-8 BOM", [](const std::string &t) { return "\xEF\xBB\xBF" + t; }},
        {"trailing blanks", [](const std::string &t) { return replace_all(t, "\n", " \t \n"); }},
        {"leading blanks", [](const std::string &t) { return "  " + replace_all(t, "\n", "\n\t "); }},
        {"blank lines between", [](const std::string &t) { return replace_all(t, "\n", "\n\n"); }},
        {"no final line end", [](const std::string &t) { return t.substr(0, t.find_last_not_of('\n') + 1); }},
        {"all of them", [](const std::string &t) { return "\xEF\xBB\xBF " + replace_all(t, "\n", " \r\n\r\n"); }},
    };
    // clang-format on
    const std::string_view dumps[] = {k_intel_xeon_kvm, k_reader_xeon_register_dump,
                                      k_reader_xeon_untagged_register_dump, k_reader_epyc_libcpuid};
    for (const std::string_view dump : dumps) {
        const DumpRead plain = read(dump);
        ASSERT_TRUE(plain.ok);
        for (const Variation &v : variations) {
            SCOPED_TRACE(std::string(v.name) + " of " + std::string(dump.substr(0, 40)));
            const DumpRead varied = read(v.apply(std::string(dump)));
            ASSERT_TRUE(varied.ok) << "line " << varied.error.line << ": " << varied.error.message;
            EXPECT_EQ(dump_difference(plain.machine, varied.machine), "");
        }
    }
}

// The corpus of real processors: every dump reads, with as many sections as
// the peer's reading counts, and reads back from our own format.
TEST(ReadDump, EveryCorpusDumpReads) {
    for (std::size_t i = 0; i < kCorpusMachineCount; ++i) {
        const CorpusMachine &machine = kCorpusMachines[i];
        SCOPED_TRACE(machine.path);
        const DumpRead got = read(text_of(machine));
        ASSERT_TRUE(got.ok) << "line " << got.error.line << ": " << got.error.message;
        if (machine.logical_cpus_in_dump >= 0) {
            EXPECT_EQ(got.machine.processors.size(), std::size_t(machine.logical_cpus_in_dump));
        }
        const DumpRead again = read(write_own_dump(got.machine));
        ASSERT_TRUE(again.ok) << "line " << again.error.line << ": " << again.error.message;
        EXPECT_EQ(dump_difference(got.machine, again.machine), "");
    }
    EXPECT_GT(kCorpusMachineCount, 0u);
}

}  // namespace
}  // namespace cpuprobe_test
