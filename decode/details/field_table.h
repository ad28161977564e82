// The field tables: every field of every leaf the vendors document, with
// its leaf, subleaves, register and bit range, unit and the vendors that
// define it, each row citing its source. Single-bit flags that the feature
// table (decode/features/feature_table.cpp) already names are not repeated
// here: the field decoder (leaf_fields.h) takes those from it, so each fact
// has one home. Data only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decode/features/feature_table.h"

namespace cpuprobe::decode {

// How a field's value reads.
enum class Unit : uint8_t {
    flag,      // one bit
    number,    // a count or a number as it is
    plus_one,  // the count is the value plus one
    bytes,     // a size in bytes
    kib,       // a size in KiB
    bits,      // a width in bits
    hex,       // an identifier, bitmap or mask
    text,      // four ASCII characters, lowest byte first
    code,      // an enumeration; the row's codes say what each value means
    mhz,
    khz,
    hz,
    clflush,     // leaf 1 EBX[15:8]: in 8-byte units
    l3_units,    // 0x80000006 EDX[31:18]: in 512 KiB units
    amd_ways,    // the 4-bit associativity code of 0x80000006 and 0x80000019
    amd_ways8,   // 0x80000005's associativity byte: FFh fully associative
    log2_bytes,  // 2 to the power of the value, in bytes
    plus_24,     // leaf 0xF.1 EAX[7:0]: the counter width is 24 plus the value
};

constexpr uint32_t kEverySubleaf = 0xFFFFFFFFu;

struct FieldRow {
    uint32_t leaf;
    uint32_t first_subleaf, last_subleaf;  // the subleaves the row describes, both ends included
    Reg reg;
    uint8_t high, low;
    const char *name;  // in the vendor's terms
    Unit unit;
    unsigned vendors;  // Vendors bits (feature_table.h)
    // Unit::code: "value=meaning" pairs separated by ';' ("1=data;2=instruction").
    const char *codes;
    const char *source;  // the table file's key for the document it follows
};

struct FieldTable {
    const FieldRow *rows;
    std::size_t count;
};

// Every row: the basic leaves (field_table_basic.cpp), the extended ones
// (field_table_extended.cpp) and the hypervisor, Transmeta and Centaur
// ranges (field_table_other.cpp), each in leaf order.
FieldTable basic_field_table();
FieldTable extended_field_table();
FieldTable other_field_table();

// Vendors grouped as the tables use them.
constexpr unsigned kIntelLayout = kIntelDefined | kCentaurDefined | kOtherVendors;  // Intel's basic leaves
constexpr unsigned kBothLayouts = kIntelLayout | kAmdDefined;                       // defined alike by Intel and AMD

}  // namespace cpuprobe::decode
