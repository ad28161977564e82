// One cache as decoding reports it: its shape, and how many logical
// processors share each copy and how many copies there are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cpuprobe {

enum class CacheType { data, instruction, unified };

struct Cache {
    unsigned level = 0;
    CacheType type = CacheType::unified;
    // One copy's size. One exception: an L3 that only leaf 0x80000006 describes
    // on AMD family 17h and later, where AMD gives the total of the package's
    // L3 copies; `instances` is then empty.
    uint64_t size_bytes = 0;
    std::optional<unsigned> ways;  // 0 when fully associative; empty when the source gives no count
    std::optional<unsigned> line_bytes;
    // Logical processors that share one copy, counted from the topology
    // (never the cache leaf's maximum number of sharing IDs); in `core_types`
    // this counts every logical processor on the copy, of any core type.
    std::optional<unsigned> shared_by;
    // Copies in one package; in `core_types`, the copies that serve that core type.
    std::optional<unsigned> instances;
    // Hybrid parts: the core types (CoreType::type, in CpuInfo::core_types'
    // order) whose logical processors were shown to use these copies: each
    // type that reports the cache, and those whose copies are the same. Where
    // copies cannot be told apart, a type's cache is not merged with another
    // type's: it names its own type alone. Empty on other parts.
    std::vector<std::string> core_types;
};

const char *cache_type_name(CacheType type);  // "data", "instruction", "unified"

// The same level and type: one kind of cache, whatever its size.
bool same_level_and_type(const Cache &a, const Cache &b);

// Two descriptions of the same kind of cache: level, type, size, ways and line agree.
bool same_shape(const Cache &a, const Cache &b);

// The order caches are listed in: by level, then data, instruction, unified.
bool level_then_type(const Cache &a, const Cache &b);

}  // namespace cpuprobe
