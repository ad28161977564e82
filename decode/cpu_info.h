// What decoding tells about a machine. A count the source cannot tell is
// empty, never a guess.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cpuprobe::decode {

enum class CacheType { data, instruction, unified };

struct Cache {
    unsigned level = 0;
    CacheType type = CacheType::unified;
    uint64_t size_bytes = 0;
    std::optional<unsigned> ways;        // 0 when fully associative
    std::optional<unsigned> line_bytes;
    std::optional<unsigned> shared_by;   // logical processors sharing one copy
    std::optional<unsigned> instances;   // copies in one package (or one core type)
};

struct CoreType {
    std::string type;  // "performance", "efficiency", or "type 0xNN" for others
    std::optional<unsigned> cores;               // of this type, in one package
    std::optional<unsigned> logical_processors;  // of this type, in one package
    std::vector<Cache> caches;
};

struct CpuInfo {
    std::string vendor;     // "Intel", "AMD", "Hygon", ...; else the vendor string
    std::string vendor_id;  // the twelve characters of leaf 0
    std::string brand;      // trimmed; empty when not reported
    unsigned family = 0, model = 0, stepping = 0;  // displayed values, extended fields added
    std::optional<std::string> hypervisor;         // trimmed
    uint32_t max_leaf = 0;
    uint32_t max_extended_leaf = 0;  // 0 when the processor has no extended leaves

    std::optional<unsigned> packages;            // only when every logical processor was seen
    std::optional<unsigned> cores;               // per package
    std::optional<unsigned> logical_processors;  // per package
    std::vector<CoreType> core_types;            // empty unless hybrid

    std::vector<Cache> caches;
    std::vector<std::string> features;  // sorted, spelled as Linux's /proc/cpuinfo flags
    bool invariant_tsc = false;
};

const char *cache_type_name(CacheType type);  // "data", "instruction", "unified"

}  // namespace cpuprobe::decode
