// The field tables against themselves and the feature table: no bit has two
// homes for one vendor, every row is a well-formed bit range, code rows say
// what their codes mean; and the field decoder shows every bit set that no
// row documents for the processor's vendor as reserved, never drops it.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "decode/details/field_table.h"
#include "decode/details/leaf_fields.h"
#include "decode/details/tlb_descriptors.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::decode::FieldRow;
using cpuprobe::decode::FieldTable;

std::vector<FieldRow> every_row() {
    std::vector<FieldRow> rows;
    for (const FieldTable t : {cpuprobe::decode::basic_field_table(), cpuprobe::decode::extended_field_table(),
                               cpuprobe::decode::other_field_table()}) {
        rows.insert(rows.end(), t.rows, t.rows + t.count);
    }
    return rows;
}

uint32_t mask(unsigned high, unsigned low) {
    const unsigned width = high - low + 1;
    return (width >= 32 ? ~0u : (1u << width) - 1) << low;
}

bool subleaves_meet(const FieldRow &a, uint32_t first, uint32_t last) {
    return a.first_subleaf <= last && first <= a.last_subleaf;
}

TEST(FieldTables, EveryRowIsAWellFormedRangeWithItsSource) {
    for (const FieldRow &r : every_row()) {
        SCOPED_TRACE(r.name);
        EXPECT_LE(r.low, r.high);
        EXPECT_LE(r.high, 31);
        EXPECT_LE(r.first_subleaf, r.last_subleaf);
        EXPECT_NE(r.vendors, 0u);
        EXPECT_TRUE(r.source && *r.source);
        EXPECT_EQ(r.codes != nullptr, r.unit == cpuprobe::decode::Unit::code) << "codes go with Unit::code alone";
        if (r.unit == cpuprobe::decode::Unit::flag) {
            EXPECT_EQ(r.high, r.low) << "a flag is one bit";
        }
    }
}

TEST(FieldTables, NoBitHasTwoHomesForOneVendor) {
    const std::vector<FieldRow> rows = every_row();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            const FieldRow &a = rows[i], &b = rows[j];
            if (a.leaf != b.leaf || a.reg != b.reg || !(a.vendors & b.vendors)) continue;
            if (!subleaves_meet(a, b.first_subleaf, b.last_subleaf)) continue;
            EXPECT_EQ(mask(a.high, a.low) & mask(b.high, b.low), 0u)
                << std::hex << a.leaf << ": \"" << a.name << "\" and \"" << b.name << "\"";
        }
    }
    // Nor with the feature table: a flag Linux shows is named there alone.
    const auto features = cpuprobe::decode::feature_table();
    for (const FieldRow &a : rows) {
        for (auto *f = features.rows; f != features.rows + features.count; ++f) {
            if (a.leaf != f->leaf || a.reg != f->reg || !(a.vendors & f->vendors)) continue;
            if (!subleaves_meet(a, f->subleaf, f->subleaf)) continue;
            EXPECT_EQ(mask(a.high, a.low) & (1u << f->bit), 0u)
                << std::hex << a.leaf << ": \"" << a.name << "\" repeats the feature table's " << f->name;
        }
    }
}

TEST(FieldTables, TheTlbDescriptorsAreSortedAsTheLookupNeeds) {
    const auto table = cpuprobe::decode::tlb_descriptor_table();
    for (unsigned i = 1; i < table.count; ++i) EXPECT_LE(table.rows[i - 1].value, table.rows[i].value);
    EXPECT_EQ(cpuprobe::decode::find_tlb_descriptor(0x63).count, 2u);
    EXPECT_EQ(cpuprobe::decode::find_tlb_descriptor(0x2C).count, 0u) << "2Ch is a cache";
}

// The fields of one answer as "reg[high:low] name=meaning".
std::vector<std::string> fields_of(const cpuprobe::RecordedCpuid &cpu, uint32_t leaf, uint32_t subleaf) {
    const cpuprobe::CpuidView view(cpu);
    std::vector<std::string> out;
    for (const auto &f :
         cpuprobe::decode::describe_answer(view, cpuprobe::decode::identify(view), leaf, subleaf).fields) {
        out.push_back(f.reg + "[" + std::to_string(f.high) + ":" + std::to_string(f.low) + "] " + f.name + "=" +
                      f.meaning);
    }
    return out;
}

TEST(LeafFields, BitsNoRowDocumentsForTheVendorAreShownAsReserved) {
    // Intel reserves 0x80000005: every bit set there is shown, as reserved.
    const auto intel_cpu = processor({intel(1), extended(0x80000005u), {0x80000005u, 0, {0, 0, 0x40020140, 0}}});
    EXPECT_EQ(
        fields_of(intel_cpu, 0x80000005u, 0),
        (std::vector<std::string>{"ecx[30:6] reserved=bits set that no table documents for this vendor: 0x40020140"}));
    // AMD defines it: the same register, field by field.
    const auto amd_cpu = processor({amd(1), extended(0x80000005u), {0x80000005u, 0, {0, 0, 0x40020140, 0}}});
    const auto amd_fields = fields_of(amd_cpu, 0x80000005u, 0);
    EXPECT_NE(std::find(amd_fields.begin(), amd_fields.end(), "ecx[31:24] L1 data cache size=64 KiB"),
              amd_fields.end());
    EXPECT_NE(std::find(amd_fields.begin(), amd_fields.end(), "ecx[23:16] L1 data cache ways=2 ways"),
              amd_fields.end());
    // Leaf 1 EDX bit 10 is reserved for everyone; the flags around it keep Linux's names.
    const auto leaf1 = fields_of(processor({intel(1), {1, 0, {0, 0, 0, 0x401}}}), 1, 0);
    EXPECT_NE(std::find(leaf1.begin(), leaf1.end(), "edx[0:0] fpu=yes"), leaf1.end());
    EXPECT_NE(std::find(leaf1.begin(), leaf1.end(),
                        "edx[10:10] reserved=bits set that no table documents for this vendor: 0x400"),
              leaf1.end());
    // One bit of two Linux names is one field.
    const auto invariant =
        fields_of(processor({amd(1), extended(0x80000007u), {0x80000007u, 0, {0, 0, 0, 0x100}}}), 0x80000007u, 0);
    EXPECT_NE(std::find(invariant.begin(), invariant.end(), "edx[8:8] constant_tsc, nonstop_tsc=yes"), invariant.end());
}

TEST(LeafFields, EveryAnswerTheWalkListsIsDescribedAndUnitsRead) {
    const auto cpu = processor({intel(4), {4, 0, {0x1C004121, 0x01C0003F, 0x3F, 0}}, {4, 1, {0, 0, 0, 0}}});
    const auto leaves = cpuprobe::decode::decode_leaf_fields(cpu);
    ASSERT_FALSE(leaves.empty());
    bool cache = false;
    for (const auto &l : leaves) {
        if (l.leaf != 4 || l.subleaf != 0) continue;
        cache = true;
        std::vector<std::string> f;
        for (const auto &field : l.fields) f.push_back(field.name + "=" + field.meaning);
        EXPECT_NE(std::find(f.begin(), f.end(), "cache type=data"), f.end());
        EXPECT_NE(std::find(f.begin(), f.end(), "ways=8"), f.end());
        EXPECT_NE(std::find(f.begin(), f.end(), "sets=64"), f.end());
        EXPECT_NE(std::find(f.begin(), f.end(), "line size=64"), f.end());
    }
    EXPECT_TRUE(cache) << "leaf 4 subleaf 0 is listed";
}

}  // namespace
}  // namespace cpuprobe_test
