// Decoding CPUID answers into what a person or a program wants to know.
// Pure functions of the registers: no processor access, no I/O.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cpuid_source.h"

namespace cpureport {

struct Cache {
    unsigned level = 0;
    std::string type;  // "data", "instruction" or "unified"
    uint64_t size_bytes = 0;
    unsigned ways = 0;  // 0 when fully associative
    unsigned line_bytes = 0;
    unsigned shared_by = 0;  // logical processors sharing it
};

struct CpuInfo {
    std::string vendor;
    std::string brand;
    unsigned family = 0, model = 0, stepping = 0;
    std::optional<std::string> hypervisor;
    uint32_t max_leaf = 0;
    uint32_t max_extended_leaf = 0;
    unsigned logical_processors = 0;  // per package, as CPUID reports the topology
    bool invariant_tsc = false;
    std::vector<Cache> caches;
    std::vector<std::string> features;  // sorted, spelled as Linux's /proc/cpuinfo flags
};

CpuInfo decode(const CpuidSource &cpu);

bool has_hypervisor(const CpuidSource &cpu);

// The twelve characters of EBX, EDX, ECX (leaf 0 order), NULs dropped.
std::string register_text(uint32_t first, uint32_t second, uint32_t third);

// Family, model and stepping from leaf 1's EAX, with the extended fields
// added as the vendors specify (family 0xF adds the extended family; families
// 6 and up add the extended model).
struct Signature {
    unsigned family, model, stepping;
};
Signature decode_signature(uint32_t leaf1_eax);

}  // namespace cpureport
