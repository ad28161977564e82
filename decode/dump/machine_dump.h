// A machine's CPUID answers as read from a file or from the live processors:
// one section per logical processor. With the bounds every dump format is
// held to, the one way reading a file fails, and what a file that reads may
// still say about lines it could not use.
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
    std::optional<Placement> placement;  // as the operating system gave it: live, and our own dumps of live runs
};

// One entry per logical processor read, and, in live dumps (and our own
// dumps of them), one for each the operating system lists but the process
// could not reach.
struct MachineDump {
    std::vector<ProcessorDump> processors;
};

// Beyond this a file is not a CPUID dump. It admits our own dump of the
// largest machine Windows runs: 2,048 logical processors of 512 answers each
// (over twice the ~200 of the largest processor recorded) in lines of 64
// bytes with CRLF ends.
constexpr std::size_t kMaxDumpBytes = std::size_t{2048} * 512 * 64;

// Linux's largest configuration (NR_CPUS) has 8192 logical processors; this
// bounds a file's sections, over all the machines it holds.
constexpr std::size_t kMaxDumpSections = 8192;

// Nearly twice the 2,156 answers the bounded leaf walk (cpuid/leaf_walk.h)
// records of the worst processor: 4 ranges of 256 leaves, 17 of them with up
// to 64 subleaves.
constexpr std::size_t kMaxSectionAnswers = 4096;

// A file says this much of what it could not use, then how much more there
// was: enough to see what is wrong, few enough to read.
constexpr std::size_t kMaxDumpWarnings = 100;

struct DumpError {
    unsigned line = 0;    // 1-based; 0 when the fault is not on one line
    std::string message;  // one line, without the file's name
};

// Something a file holds that was left out or read with a guess; the rest
// of the file is read.
struct DumpWarning {
    unsigned line = 0;    // 1-based; 0 when it is not on one line
    std::string message;  // one line, without the file's name
};

// One machine of a file. Our own format can hold several, each after a
// "# machine: NAME" line (cpureport --raw of several inputs); other files
// hold one, unnamed.
struct DumpedMachine {
    std::string name;                   // empty when the file does not name it
    MachineDump dump;                   // at least one processor with answers
    std::vector<DumpWarning> warnings;  // about the lines that describe this machine
};

struct DumpFile {
    std::vector<DumpedMachine> machines;  // at least one when the file reads
};

}  // namespace cpuprobe::decode
