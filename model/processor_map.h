// Where each logical processor of a machine sits and which copies of the
// caches it uses: the map behind the machine's counts, so that a program can
// draw or check it. Every field the source cannot tell is empty, never a
// guess.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cpuprobe {

// One cache a logical processor uses: which kind (an index into
// CpuInfo::caches) and which copy of it. Processors with the same `cache`
// and `copy` share one copy; copies are numbered from 0 across the machine
// in the order of the first processor on each. `copy` is empty where
// nothing tells the copies apart (a dump of some of a machine's processors).
struct CacheUse {
    std::size_t cache = 0;
    std::optional<unsigned> copy;
};

// One logical processor the source lists, in its order.
struct ProcessorPlace {
    // The source's number for it: the operating system's live and in our own
    // dumps of live runs, a dump's header number ("[cpu 3]", "CPU 3:"), else
    // its place in the dump.
    unsigned number = 0;
    bool read = true;                 // false: the operating system lists it, but it was out of reach
    std::optional<uint32_t> apic_id;  // the widest the processor gives: x2APIC (0xB/0x1F), AMD's extended, leaf 1's
    // Numbered from 0 in order of first appearance; `core` across the whole
    // machine. `die` is the die within its package where the operating
    // system says (Linux's die_id) or AMD's node ID before Zen does.
    std::optional<unsigned> package, die, core;
    std::optional<std::string> core_type;  // hybrid parts: the name in CpuInfo::core_types
    std::vector<CacheUse> caches;          // by level, then data, instruction, unified
};

}  // namespace cpuprobe
