// Hybrid parts: the kinds of core a package mixes, each with the logical
// processors that belong to it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "decode/machine/processor_report.h"

namespace cpuprobe::decode {

// "performance", "efficiency", or "type 0xNN" (Intel), "AMD type N", for a
// core type as Identity::core_type() numbers it.
std::string core_type_name(unsigned type);

// The logical processors of one kind of core: one core type that sees one
// set of caches. Efficiency cores without a share in the package's last
// level, beside efficiency cores with one (Meteor Lake) or as the only ones
// (Lunar Lake), are named "low-power efficiency".
struct CoreTypeGroup {
    std::string name;
    std::vector<std::size_t> members;  // indices of processors
};

// Performance cores first, then efficiency cores, then others by type;
// within a type, the cores that reach the higher cache levels first.
std::vector<CoreTypeGroup> group_core_types(const std::vector<ProcessorReport> &processors);

}  // namespace cpuprobe::decode
