// A machine's CPUID answers as read from a file or from the live processors:
// one section per logical processor read. With the bounds every dump format
// is held to, and the one way reading one fails.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cpuid/recorded.h"

namespace cpuprobe::decode {

// Where a logical processor sits: its processor group, package and core.
// Recorded, as the operating system numbers them (core numbers unique across
// the machine, not within the package); derived by the topology decoders,
// numbered from 0 in order of first appearance.
struct Placement {
    unsigned group = 0;
    unsigned package = 0;
    unsigned core = 0;
};

struct ProcessorDump {
    RecordedCpuid cpuid;                 // empty: the operating system lists it, but it was not read
    unsigned number = 0;                 // the source's number for it: 3 for "[cpu 3]" or "Logical CPU #3"
    std::optional<Placement> placement;  // as the operating system gave it; live dumps only
};

// One entry per logical processor read, and, in live dumps, one for each the
// operating system lists but the process could not reach.
struct MachineDump {
    std::vector<ProcessorDump> processors;
};

// Beyond this a file is not a CPUID dump: the largest real one, every leaf
// of 32 logical processors, is about 150 KB.
constexpr std::size_t kMaxDumpBytes = 4u << 20;

// Linux's largest configuration (NR_CPUS) has 8192 logical processors.
constexpr std::size_t kMaxDumpSections = 8192;

// Over twice the ~1,800 answers the bounded leaf walk (cpuid/leaf_walk.h) can
// list for one processor: 4 ranges of 256 leaves plus the subleaf lists.
constexpr std::size_t kMaxSectionAnswers = 4096;

struct DumpError {
    unsigned line = 0;    // 1-based; 0 when the fault is not on one line
    std::string message;  // one line, without the file's name
};

}  // namespace cpuprobe::decode
