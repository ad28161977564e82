// Hybrid parts: which kind of core a logical processor belongs to.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "caches/sharing.h"
#include "cpuid/view.h"

namespace cpuprobe::decode {

// The package mixes kinds of cores: Intel's leaf 7 EDX bit 15, or AMD's
// heterogeneous cores, 0x80000026 subleaf 0 EAX bit 30 (as Linux reads it).
bool is_hybrid(const CpuidView &cpu);

// A kind of core as one number: Intel's leaf 0x1A EAX[31:24] as it is (0x20
// Atom, 0x40 Core), AMD's 0x80000026 EBX[31:28] (0 performance, 1
// efficiency) with kAmdCoreType added, so the two never meet; 0 when not given.
constexpr unsigned kAmdCoreType = 0x100;
unsigned core_type_of(const CpuidView &cpu);

// "performance", "efficiency", or "type 0xNN" (Intel), "AMD type N".
std::string core_type_name(unsigned type);

// The logical processors of one kind of core: one core type that sees one
// set of caches. Meteor Lake's low-power efficiency cores share the efficiency
// cores' type but not their L3, and are named "low-power efficiency".
struct CoreTypeGroup {
    std::string name;
    std::vector<std::size_t> members;  // indices of processors
};

// Performance cores first, then efficiency cores, then others by type;
// within a type, the cores that reach the higher cache levels first.
std::vector<CoreTypeGroup> group_core_types(const std::vector<unsigned> &core_types,
                                            const std::vector<ProcessorReport> &processors);

}  // namespace cpuprobe::decode
