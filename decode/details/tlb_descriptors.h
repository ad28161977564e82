// Leaf 2's TLB descriptors (Intel SDM vol. 2A, CPUID leaf 2, table
// "Encoding of CPUID Leaf 2 Descriptors"): the TLB half of the table whose
// cache half decode/caches/descriptors.cpp holds.
#pragma once

#include <cstdint>

namespace cpuprobe::decode {

enum PageSize : unsigned { k4K = 1, k2M = 2, k4M = 4, k1G = 8 };

struct TlbDescriptor {
    uint8_t value;
    unsigned level;
    const char *type;  // "instruction", "data", "unified"
    unsigned pages;    // PageSize bits
    unsigned entries;
    unsigned ways;  // 0: fully associative; kWaysNotGiven where the table gives none
};

constexpr unsigned kWaysNotGiven = ~0u;

// Leaf 2 says "use leaf 0x18 for the TLBs" (FEh).
constexpr uint8_t kSeeLeaf18 = 0xFE;

// The rows of one descriptor, in the table's order: most have one, a few
// describe two arrays (63h, B1h, C3h). `count` is 0 for a value that names
// no TLB.
struct TlbDescriptorRows {
    const TlbDescriptor *first;
    unsigned count;
};
TlbDescriptorRows find_tlb_descriptor(uint8_t value);

// Every row, for the tests.
struct TlbDescriptorTable {
    const TlbDescriptor *rows;
    unsigned count;
};
TlbDescriptorTable tlb_descriptor_table();

}  // namespace cpuprobe::decode
