// Every field of every leaf a processor answers, named and valued in its
// vendor's terms: what `cpureport --leaves` prints, as data
// (decode/details/leaf_fields.h makes it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/registers.h"

namespace cpuprobe {

struct LeafField {
    uint32_t leaf = 0, subleaf = 0;
    std::string reg;  // "eax", "ebx", "ecx", "edx"
    unsigned high = 31, low = 0;
    // The vendor's name for the field, or for a single-bit flag Linux shows,
    // Linux's name for it ("pni", "constant_tsc, nonstop_tsc"). "reserved"
    // for bits set that no table documents for this vendor.
    std::string name;
    uint32_t value = 0;  // bits high..low; for "reserved", the set bits in place
    // The value in its unit: "64 bytes", "8 ways", "unified", "yes". Text
    // fields hold the register's bytes as they are (the reports escape them).
    std::string meaning;
    bool text = false;  // the meaning is the register's bytes as characters
    bool reserved = false;
    std::string source;  // the table's citation key ("SDM", "APM", "Linux"), empty for reserved bits
};

struct LeafFields {
    uint32_t leaf = 0, subleaf = 0;
    Registers registers;
    // No table describes this leaf for this vendor: every bit set is shown
    // as reserved.
    bool documented = false;
    std::vector<LeafField> fields;
};

}  // namespace cpuprobe
