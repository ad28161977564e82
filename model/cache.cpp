#include "model/cache.h"

namespace cpuprobe {

const char *cache_type_name(CacheType type) {
    switch (type) {
        case CacheType::data: return "data";
        case CacheType::instruction: return "instruction";
        case CacheType::unified: break;
    }
    return "unified";
}

bool same_level_and_type(const Cache &a, const Cache &b) { return a.level == b.level && a.type == b.type; }

bool same_shape(const Cache &a, const Cache &b) {
    return same_level_and_type(a, b) && a.size_bytes == b.size_bytes && a.ways == b.ways &&
           a.line_bytes == b.line_bytes;
}

bool level_then_type(const Cache &a, const Cache &b) {
    return a.level != b.level ? a.level < b.level : a.type < b.type;
}

}  // namespace cpuprobe
