// Every leaf and subleaf a processor defines, in order: what is recorded of
// each live logical processor. Each leaf's subleaves are enumerated by the
// rule its vendor documents (Intel SDM vol. 2A, CPUID; AMD APM vol. 3,
// appendix E), bounded, so a broken processor cannot make the walk endless.
#pragma once

#include <cstdint>
#include <vector>

#include "model/cpuid_view.h"
#include "model/recorded_cpuid.h"

namespace cpuprobe {

struct LeafAnswer {
    uint32_t leaf;
    uint32_t subleaf;
    Registers registers;
};

// How a leaf lists its subleaves.
enum class SubleafRule {
    none,                // documented without subleaves: one answer, whatever ECX holds
    until_cache_type,    // 4, 0x8000001D: until EAX[4:0] is 0
    until_level_type,    // 0xB, 0x1F, 0x80000026: until ECX[15:8] is 0
    sgx,                 // 0x12: 0 and 1, then EPC sections from 2 until EAX[3:0] is 0
    until_pconfig_type,  // 0x1B: until EAX[11:0] is 0
    counted,             // 7, 0x14, 0x17, 0x18, 0x1D, 0x1E, 0x20, 0x24: 0 to subleaf 0's EAX
    bitmap,              // 0xF, 0x10, 0x23, 0x80000020: 0, and each subleaf a bit of subleaf 0 names
    xsave,               // 0xD: 0, 1, and each state component XCR0 or XSS can enable
    undocumented,        // no rule known: subleaf 0
};

SubleafRule subleaf_rule(uint32_t leaf);

// Subleaves end where the processor says so; this bounds a broken one (no
// leaf defines more than XSAVE's 64 components).
constexpr uint32_t kMaxSubleaves = 64;

// For SubleafRule::bitmap: the subleaves beyond 0 that subleaf 0 names
// (bit n set: subleaf n is defined).
uint32_t subleaf_bitmap(uint32_t leaf, const Registers &subleaf0);

// For SubleafRule::xsave: the state components, bit n for subleaf n >= 2,
// that XCR0 (subleaf 0 EDX:EAX) or IA32_XSS (subleaf 1 EDX:ECX) can enable.
uint64_t xsave_components(const Registers &subleaf0, const Registers &subleaf1);

// The basic, hypervisor, extended and (on Centaur and Zhaoxin) Centaur
// ranges, every leaf up to each range's reported maximum (bounded by the
// view), each with the subleaves its rule lists.
std::vector<LeafAnswer> walk_leaves(const CpuidView &cpu);

// Reads every leaf walk_leaves lists, each (leaf, subleaf) once, and keeps
// every answer read: what is known of one logical processor, taken while
// the thread runs on it.
RecordedCpuid record_processor(const CpuidSource &cpu);

}  // namespace cpuprobe
