// The details other than TLBs on processors made in code: each part empty
// where the vendor does not define its leaf or the announcing bit is clear,
// and each field from the bits its vendor gives it.
#include <gtest/gtest.h>

#include "decode/details/details.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CpuDetails;

// Builds one CpuidView over the recorded answers and hands it to decode_details together with
// identify's result on that same view, so each test sees the details exactly as the decoder would
// derive them for that processor.
CpuDetails details_of(const cpuprobe::RecordedCpuid &cpu) {
    const cpuprobe::CpuidView view(cpu);
    return cpuprobe::decode::decode_details(view, cpuprobe::decode::identify(view));
}

// Each test sets these leaf 1 ECX bits only when it wants leaf 0xD or leaf 5 decoded; the last
// XSAVE check shows leaf 0xD yields nothing without its bit.
constexpr uint32_t kXsave = 1u << 26, kMonitor = 1u << 3;  // leaf 1 ECX

TEST(Details, AddressSizesAreEveryVendorsAndTheGuestWidthAmdsAlone) {
    // One EAX serves both vendors: byte 0 is 0x28 = 40 physical bits, byte 1 is 0x30 = 48 linear
    // bits, and bits 23:16 hold another 0x30 = 48 that only the AMD decode reports as the guest
    // width.
    const Answer sizes{0x80000008u, 0, {0x00303028, 0, 0, 0}};
    const auto intel_sizes = details_of(processor({intel(1), extended(0x80000008u), sizes})).address_sizes;
    ASSERT_TRUE(intel_sizes);
    EXPECT_EQ(intel_sizes->physical_bits, 40u);
    EXPECT_EQ(intel_sizes->linear_bits, 48u);
    EXPECT_FALSE(intel_sizes->guest_physical_bits) << "bits 23:16 are reserved on Intel";
    const auto amd_sizes = details_of(processor({amd(1), extended(0x80000008u), sizes})).address_sizes;
    ASSERT_TRUE(amd_sizes);
    EXPECT_EQ(amd_sizes->guest_physical_bits, 48u);
    // The same answer with the extended maximum at 0x80000007 puts leaf 0x80000008 out of range,
    // so address_sizes must stay empty even though the answer is recorded.
    EXPECT_FALSE(details_of(processor({amd(1), extended(0x80000007u), sizes})).address_sizes)
        << "a leaf beyond the extended maximum is not read";
}

TEST(Details, XsaveListsUserAndSupervisorComponentsWithTheirSizes) {
    // Subleaf 0 EAX 0x207 sets bits 0, 1, 2 and 9, and subleaf 1 ECX 0x1800 sets bits 11 and 12,
    // which gives six components. Subleaf 1 EAX 0xF includes bit 3, so EBX 0x988 counts as the
    // compacted size. Subleaves 11 and 12 carry ECX bit 0 (supervisor), and only 11 also has bit 1
    // (64-byte aligned).
    const auto cpu = processor({intel(0xD),
                                {1, 0, {0, 0, kXsave, 0}},
                                {0xD, 0, {0x207, 0x340, 0xA88, 0}},
                                {0xD, 1, {0xF, 0x988, 0x1800, 0}},
                                {0xD, 2, {0x100, 0x240, 0, 0}},
                                {0xD, 9, {8, 0xA80, 0, 0}},
                                {0xD, 11, {0x10, 0, 0x3, 0}},
                                {0xD, 12, {0x18, 0, 0x1, 0}}});
    const auto x = details_of(cpu).xsave;
    ASSERT_TRUE(x);
    EXPECT_EQ(x->enabled_bytes, 0x340u);
    EXPECT_EQ(x->max_bytes, 0xA88u);
    EXPECT_EQ(x->compacted_enabled_bytes, 0x988u) << "XSAVES (0xD.1 EAX bit 3) gives the compacted size";
    // Components come out in bit order with user and supervisor bits merged, so index 3 is bit 9
    // and index 4 is bit 11.
    ASSERT_EQ(x->components.size(), 6u);  // 0, 1, 2, 9 from XCR0, 11 and 12 from IA32_XSS
    EXPECT_EQ(x->components[0].name, "x87");
    EXPECT_FALSE(x->components[0].size_bytes) << "the legacy region is not described by leaf 0xD";
    EXPECT_EQ(x->components[2].size_bytes, 0x100u);
    EXPECT_EQ(x->components[2].offset, 0x240u);
    EXPECT_EQ(x->components[3].name, "PKRU");
    EXPECT_TRUE(x->components[4].supervisor);
    EXPECT_EQ(x->components[4].name, "CET_U");
    EXPECT_FALSE(x->components[4].offset) << "a supervisor component has no standard-format offset";
    EXPECT_TRUE(x->components[4].aligned_64);
    const auto without = processor({intel(0xD), {0xD, 0, {0x207, 0x340, 0xA88, 0}}});
    EXPECT_FALSE(details_of(without).xsave) << "without leaf 1's XSAVE bit leaf 0xD describes nothing";
}

// In v1, EAX 0x07280201 gives version 1, 2 counters of 0x28 = 40 bits and an event vector length
// of 7. EBX bit 2 marks one event missing, so 6 events remain. EDX 0x603 would mean 3 fixed
// counters of 48 bits, but it is ignored at version 1.
TEST(Details, IntelCountersFromLeafAAndAmdsFromItsExtendedLeaves) {
    // Version 1: no fixed counters; EBX's length 7 with bit 2 set: reference cycles missing.
    const auto v1 = details_of(processor({intel(0xA), {0xA, 0, {0x07280201, 0x4, 0, 0x603}}})).pmu;
    ASSERT_TRUE(v1);
    EXPECT_EQ(v1->version, 1u);
    EXPECT_EQ(v1->general_counters, 2u);
    EXPECT_EQ(v1->general_counter_bits, 40u);
    EXPECT_FALSE(v1->fixed_counters) << "EDX is defined from version 2 on";
    EXPECT_EQ(v1->events.size(), 6u);
    // At version 4, EDX 0x8603 is read: bits 4:0 give 3 fixed counters, and bits 12:5 give 0x30 =
    // 48 bits. Bit 15 does not affect either count.
    const auto v4 = details_of(processor({intel(0xA), {0xA, 0, {0x08300804, 0, 0, 0x8603}}})).pmu;
    ASSERT_TRUE(v4);
    EXPECT_EQ(v4->fixed_counters, 3u);
    EXPECT_EQ(v4->fixed_counter_bits, 48u);
    EXPECT_FALSE(details_of(processor({amd(0xA), {0xA, 0, {0x08300804, 0, 0, 0}}})).pmu) << "AMD reserves leaf 0xA";
    // Bits 23 and 24 of 0x80000001 ECX alone yield fixed counts of 6 core and 4 northbridge
    // counters, with no version number, because 0x80000022 is above this processor's extended
    // maximum.
    const uint32_t core_and_nb = 1u << 23 | 1u << 24;
    const auto legacy =
        details_of(processor({amd(1), extended(0x80000001u), {0x80000001u, 0, {0, 0, core_and_nb, 0}}})).pmu;
    ASSERT_TRUE(legacy);
    EXPECT_EQ(legacy->general_counters, 6u);
    EXPECT_EQ(legacy->northbridge_counters, 4u);
    EXPECT_FALSE(legacy->version);
    // With 0x80000022 in range, EAX bit 0 reports version 2. EBX 0x1006 gives 6 core counters in
    // bits 3:0 and 4 northbridge counters in bits 15:10, agreeing with the legacy counts.
    const auto v2 = details_of(processor({amd(1),
                                          extended(0x80000022u),
                                          {0x80000001u, 0, {0, 0, core_and_nb, 0}},
                                          {0x80000022u, 0, {0x1, 0x1006, 0, 0}}}))
                        .pmu;
    ASSERT_TRUE(v2);
    EXPECT_EQ(v2->version, 2u);
    EXPECT_EQ(v2->general_counters, 6u);
    EXPECT_EQ(v2->northbridge_counters, 4u);
}

TEST(Details, SecurityLeavesNeedTheirVendorAndTheirFeatureBit) {
    const uint32_t svm = 1u << 2;
    const auto amd_cpu = processor({amd(1),
                                    extended(0x8000001Fu),
                                    {0x80000001u, 0, {0, 0, svm, 0}},
                                    {0x8000000Au, 0, {0x1, 0x8000, 0, 0}},
                                    {0x8000001Fu, 0, {0x3, 0x16F, 509, 1}}});
    // Here 0x8000000A EBX gives 0x8000 ASIDs. In 0x8000001F, EBX 0x16F holds the C-bit position
    // 0x2F = 47 in bits 5:0 and the physical-bit reduction 5 in bits 11:6, while ECX holds 509
    // encrypted guests.
    const auto d = details_of(amd_cpu);
    ASSERT_TRUE(d.svm);
    EXPECT_EQ(d.svm->asids, 0x8000u);
    ASSERT_TRUE(d.sev);
    EXPECT_EQ(d.sev->c_bit, 47u);
    EXPECT_EQ(d.sev->physical_bits_reduced, 5u);
    EXPECT_EQ(d.sev->encrypted_guests, 509u);
    const auto intel_cpu = processor({intel(1),
                                      extended(0x8000001Fu),
                                      {0x80000001u, 0, {0, 0, svm, 0}},
                                      {0x8000000Au, 0, {0x1, 0x8000, 0, 0}},
                                      {0x8000001Fu, 0, {0x3, 0x16F, 509, 1}}});
    // The answers are identical to the AMD processor's, so only the vendor from leaf 0 leaves SVM
    // and SEV empty.
    EXPECT_FALSE(details_of(intel_cpu).svm);
    EXPECT_FALSE(details_of(intel_cpu).sev);
    // SGX: two EPC sections, base and size split over two registers each; type 0 ends the list.
    const auto sgx = details_of(processor({intel(0x12),
                                           {7, 0, {0, 1u << 2, 0, 0}},
                                           {0x12, 0, {0x3, 0, 0, 0x241F}},
                                           {0x12, 2, {0x70200001, 0, 0x0BE00001, 0}},
                                           {0x12, 3, {0x00000001, 0x1, 0x40000001, 0x2}}}))
                         .sgx;
    ASSERT_TRUE(sgx);
    EXPECT_TRUE(sgx->sgx2);
    EXPECT_EQ(sgx->max_enclave_bits_64, 0x24u);
    // Each EPC base and size joins bits 31:12 of one register with bits 51:32 of the next. For
    // example, subleaf 3's EBX 0x1 over EAX 0x00000001 gives base 0x100000000, and EDX 0x2 over
    // ECX 0x40000001 gives size 0x240000000. Subleaf 4 is not recorded, so the list stops at two.
    ASSERT_EQ(sgx->epc_sections.size(), 2u);
    EXPECT_EQ(sgx->epc_sections[0].base, 0x70200000u);
    EXPECT_EQ(sgx->epc_sections[0].size, 0x0BE00000u);
    EXPECT_EQ(sgx->epc_sections[1].base, 0x100000000u);
    EXPECT_EQ(sgx->epc_sections[1].size, 0x240000000u);
}

TEST(Details, VectorUnitsAmxMonitorAndPower) {
    const auto cpu = processor({intel(0x24),
                                {1, 0, {0, 0, kMonitor, 0}},
                                {5, 0, {64, 64, 3, 0x00002020}},
                                {6, 0, {0x80004, 0x2, 0x0300, 0x0001}},
                                {7, 0, {1, 1u << 16 | 1u << 31, 0, 1u << 24}},
                                {7, 1, {0, 0, 0, 1u << 19}},
                                {0x1D, 0, {1, 0, 0, 0}},
                                {0x1D, 1, {0x04002000, 0x00080040, 16, 0}},
                                {0x1E, 0, {0, 0x4010, 0, 0}},
                                {0x24, 0, {0, 0x70002, 0, 0}}});
    // Leaf 7 EBX bits 16 and 31 give AVX-512 lengths 128, 256 and 512. Leaf 7.1 EDX bit 19 enables
    // leaf 0x24, whose EBX 0x70002 gives version 2 in bits 7:0 and the same three lengths in bits
    // 18:16.
    const auto d = details_of(cpu);
    EXPECT_EQ(d.vector_units.avx512_vector_bits, (std::vector<unsigned>{128, 256, 512}));
    EXPECT_EQ(d.vector_units.avx10_version, 2u);
    EXPECT_EQ(d.vector_units.avx10_vector_bits, (std::vector<unsigned>{128, 256, 512}));
    // Leaf 0x1D.1 EAX splits into 0x2000 = 8192 total bytes and 0x0400 = 1024 bytes per tile, EBX
    // into 64 bytes per row and 8 tiles, and ECX is 16 rows. Leaf 0x1E EBX 0x4010 gives K = 0x10
    // and N = 0x40.
    ASSERT_TRUE(d.amx);
    ASSERT_EQ(d.amx->palettes.size(), 1u);
    EXPECT_EQ(d.amx->palettes[0].total_tile_bytes, 8192u);
    EXPECT_EQ(d.amx->palettes[0].bytes_per_tile, 1024u);
    EXPECT_EQ(d.amx->palettes[0].bytes_per_row, 64u);
    EXPECT_EQ(d.amx->palettes[0].tiles, 8u);
    EXPECT_EQ(d.amx->palettes[0].max_rows, 16u);
    EXPECT_EQ(d.amx->tmul_max_k, 16u);
    EXPECT_EQ(d.amx->tmul_max_n, 64u);
    ASSERT_TRUE(d.monitor);
    // Leaf 5 EDX 0x00002020 is read as eight 4-bit counts, lowest nibble first, which yields 0, 2,
    // 0, 2 and then four zeros.
    EXPECT_EQ(d.monitor->c_substates, (std::vector<unsigned>{0, 2, 0, 2, 0, 0, 0, 0}));
    ASSERT_TRUE(d.power);
    // The flags set by name, Linux's where the feature table has the bit; ECX[15:8] is a count, not flags.
    EXPECT_EQ(d.power->features, (std::vector<std::string>{"arat", "hfi", "performance capability reporting"}));
    EXPECT_EQ(d.power->thermal_thresholds, 2u);
    EXPECT_EQ(d.power->feedback_classes, 3u);
    EXPECT_EQ(d.power->feedback_pages, 1u);
    // AMD: leaf 5's EDX is reserved, and AMX is Intel's.
    const auto amd_cpu = processor({amd(7),
                                    {1, 0, {0, 0, kMonitor, 0}},
                                    {5, 0, {64, 64, 3, 0x00002020}},
                                    {7, 0, {0, 0, 0, 1u << 24}},
                                    {0x1D, 0, {1, 0, 0, 0}}});
    // These are the same leaf 5, leaf 7 EDX bit 24 and leaf 0x1D answers as on the Intel
    // processor. Monitor details still appear, but with no substate counts, and AMX stays empty.
    const auto a = details_of(amd_cpu);
    ASSERT_TRUE(a.monitor);
    EXPECT_TRUE(a.monitor->c_substates.empty());
    EXPECT_FALSE(a.amx);
}

}  // namespace
}  // namespace cpuprobe_test
