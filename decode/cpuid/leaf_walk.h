// Every leaf and subleaf a processor defines, in order: what --raw lists and
// what is recorded of each live logical processor.
#pragma once

#include <string>
#include <vector>

#include "cpuid/recorded.h"
#include "cpuid/view.h"

namespace cpuprobe::decode {

struct LeafAnswer {
    uint32_t leaf;
    uint32_t subleaf;
    Registers registers;
};

// The basic, hypervisor, extended and (on Centaur and Zhaoxin) Centaur
// ranges, each leaf with the subleaves it defines.
std::vector<LeafAnswer> walk_leaves(const CpuidView &cpu);

// Reads every leaf walk_leaves lists, each once, and keeps the answers:
// what a decoder needs of one logical processor, taken while the thread
// runs on it.
RecordedCpuid record_processor(const CpuidSource &cpu);

}  // namespace cpuprobe::decode
