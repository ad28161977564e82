// One logical processor's description of one cache: its shape, and who
// shares it as far as the describing leaf tells. Counting the sharers and
// the copies needs the machine's topology (sharing.h).
#pragma once

#include "model/cache.h"

namespace cpuprobe::decode {

struct CacheSharing {
    enum class Scope {
        ids,           // a block of `ids` APIC IDs (leaves 4 and 0x8000001D)
        core,          // one core's logical processors
        compute_unit,  // one AMD compute unit (family 15h): its cores
        node,          // one AMD node (die) of the package
        unknown,
    };
    Scope scope = Scope::unknown;
    unsigned ids = 0;    // Scope::ids only
    bool exact = false;  // Scope::ids: the vendor documents `ids` as the number of sharers, not a maximum
};

struct CacheReport {
    Cache cache;  // level, type, size, ways and line; shared_by and instances left empty
    CacheSharing sharing;
    bool total_of_package = false;  // the size is the sum of the package's copies
};

}  // namespace cpuprobe::decode
