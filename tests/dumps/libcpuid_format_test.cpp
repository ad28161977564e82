// libcpuid's raw format against libcpuid itself: every table its writer
// emits lands on the leaf and subleaf libcpuid read it from, entries past the
// maximum kept as data, and the section header is told from what only
// resembles one, at each of its bounds: such a line is passed over with a
// warning, and what follows stays in its section.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fixtures.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::RecordedCpuid;

const std::string kLeaf0 = "basic_cpuid[0]=00000016 68747541 444d4163 69746e65\n";

// libcpuid (anrieff/libcpuid, 2d1e019): cpuid_serialize_raw_data() writes
// these tables, each row i from what cpuid_get_raw_data_core() read:
// CPUID(leaf + i) for the two ranges, CPUID(leaf, subleaf i) for the rest.
struct Table {
    const char *name;
    uint32_t leaf;
    bool subleaves;
};
constexpr Table kWritten[] = {
    {"basic_cpuid", 0x0, false},
    {"ext_cpuid", 0x80000000u, false},
    {"intel_fn4", 0x4, true},
    {"intel_fn11", 0xB, true},
    {"intel_fn12h", 0x12, true},
    {"intel_fn14h", 0x14, true},
    {"amd_fn8000001dh", 0x8000001Du, true},
    {"amd_fn80000026h", 0x80000026u, true},
};

TEST(LibcpuidFormat, EveryTableItsWriterEmitsLandsWhereLibcpuidReadIt) {
    for (const Table &t : kWritten) {
        SCOPED_TRACE(t.name);
        // Row 3: a leaf of its own range, or the fourth subleaf.
        const DumpRead got = read(kLeaf0 + t.name + "[3]=11111111 22222222 33333333 44444444\n");
        ASSERT_TRUE(got.ok) << "line " << got.error.line << ": " << got.error.message;
        ASSERT_EQ(got.machine.processors.size(), 1u);
        const auto &cpu = got.machine.processors[0].cpuid;
        const uint32_t leaf = t.subleaves ? t.leaf : t.leaf + 3;
        const uint32_t subleaf = t.subleaves ? 3 : 0;
        ASSERT_TRUE(cpu.has(leaf, subleaf)) << std::hex << leaf << "." << subleaf;
        EXPECT_EQ(cpu.query(leaf, subleaf).ecx, 0x33333333u);
        EXPECT_EQ(cpu.answers().size(), 2u) << "leaf 0 and this one answer only";
    }
}

TEST(LibcpuidFormat, LibcpuidEntriesBeyondTheMaximumAreKeptAsData) {
    const auto machine = read_machine(k_reader_epyc_libcpuid);
    const RecordedCpuid &cpu = machine.processors.front().cpuid;
    EXPECT_EQ(cpu.query(0, 0).eax, 0x10u);
    EXPECT_TRUE(cpu.has(0x1F, 0)) << "basic_cpuid[31], past the maximum 0x10";
    EXPECT_TRUE(cpu.has(0x8000001F, 0)) << "ext_cpuid[31]";
    EXPECT_TRUE(cpu.has(0x4, 7)) << "intel_fn4[7] on an AMD processor";
    EXPECT_EQ(cpu.answers().size(), 32u + 32u + 8u + 4u * 4u - 5u) << "five entries repeat a basic or extended one";
}

TEST(LibcpuidFormat, SectionHeadersAtTheirBounds) {
    struct Case {
        const char *header;
        std::optional<unsigned> number;  // empty: not a header
    };
    constexpr auto kNot = std::nullopt;
    // clang-format off
    const Case cases[] = {
        {"_________________ Logical CPU #7 _________________", 7u},  // as libcpuid writes it
        {"_ Logical CPU #7 _", 7u},                                  // one underscore a side
        {"___ Logical CPU #999999999 ___", 999999999u},              // nine digits
        {"Logical CPU #7 ___", kNot},                                // no underscore before
        {"___Logical CPU #7 ___", kNot},                             // no blank after them
        {"___ Logical CPU 7 ___", kNot},                             // no '#'
        {"___ Logical CPU # ___", kNot},                             // no number
        {"___ Logical CPU #1234567890 ___", kNot},                   // ten digits
        {"___ Logical CPU #7___", kNot},                             // no blank before the closing ones
        {"___ Logical CPU #7", kNot},                                // none closing
        {"___ Logical CPU #7 ___ x", kNot},                          // more after them
        {"___ Logical CPU #7 ___x", kNot},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        const DumpRead got = read(kLeaf0 + c.header + "\n" + kLeaf0);
        ASSERT_TRUE(got.ok) << "line " << got.error.line << ": " << got.error.message;
        if (c.number) {
            ASSERT_EQ(got.machine.processors.size(), 2u);
            EXPECT_EQ(got.machine.processors[1].number, *c.number);
            EXPECT_TRUE(got.warnings.empty());
        } else {
            EXPECT_EQ(got.machine.processors.size(), 1u) << "the repeated leaf 0 stays in the first section";
            ASSERT_EQ(got.warnings.size(), 1u);
            EXPECT_EQ(got.warnings[0].line, 2u) << got.warnings[0].message;
        }
    }
}

TEST(LibcpuidFormat, ASectionWithoutLeaf0IsLeftOutWhenTheNextOneOpens) {
    const DumpRead got = read(
        "_ Logical CPU #0 _\nbasic_cpuid[1]=000a0671 07080800 fffa3203 1f8bfbff\n"
        "_ Logical CPU #1 _\n" +
        kLeaf0);
    ASSERT_TRUE(got.ok) << got.error.message;
    ASSERT_EQ(got.machine.processors.size(), 1u);
    EXPECT_EQ(got.machine.processors[0].number, 1u);
    ASSERT_EQ(got.warnings.size(), 1u);
    EXPECT_EQ(got.warnings[0].line, 1u);
    EXPECT_EQ(got.warnings[0].message, "section without leaf 0 (cpu 0): its 1 answers are left out");
}

}  // namespace
}  // namespace cpuprobe_test
