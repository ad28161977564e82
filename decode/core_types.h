// Hybrid parts: which kind of core a logical processor belongs to.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "caches/sharing.h"
#include "cpuid/view.h"

namespace cpuprobe::decode {

// Leaf 7 EDX bit 15: the package mixes kinds of cores.
bool is_hybrid(const CpuidView &cpu);

// Leaf 0x1A EAX[31:24]: 0x20 Intel Atom, 0x40 Intel Core; 0 when not given.
unsigned core_type_of(const CpuidView &cpu);

// "performance", "efficiency", or "type 0xNN".
std::string core_type_name(unsigned type);

// The logical processors of one kind of core: one core type that sees one
// set of caches. Meteor Lake's low-power efficiency cores share the efficiency
// cores' type but not their L3, and are named "low-power efficiency".
struct CoreTypeGroup {
    std::string name;
    std::vector<std::size_t> members;  // indices of processors
};

// Performance cores first, then by type; within a type, the cores that
// reach the higher cache levels first.
std::vector<CoreTypeGroup> group_core_types(const std::vector<unsigned> &core_types,
                                            const std::vector<ProcessorReport> &processors);

}  // namespace cpuprobe::decode
