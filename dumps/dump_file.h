// What reading a dump file gives: the machines it holds, each with the
// problems found in the lines that describe it, and the bounds every dump
// format is held to.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/machine.h"

namespace cpuprobe::dumps {

// Beyond this a file is not a CPUID dump. It admits our own dump of the
// largest machine Windows runs: 2,048 logical processors of 512 answers each
// (over twice the ~200 of the largest processor recorded) in lines of 64
// bytes with CRLF ends.
constexpr std::size_t kMaxDumpBytes = std::size_t{2048} * 512 * 64;

// Linux's largest configuration (NR_CPUS) has 8192 logical processors; this
// bounds one machine's sections. A file of several machines (cpureport --raw
// of a collection) holds as many as its size allows.
constexpr std::size_t kMaxDumpSections = 8192;

// Nearly twice the 2,156 answers the bounded leaf walk (model/leaf_walk.h)
// records of the worst processor: 4 ranges of 256 leaves, 17 of them with up
// to 64 subleaves.
constexpr std::size_t kMaxSectionAnswers = 4096;

// A file says this much of what it could not use, then how much more there
// was: enough to see what is wrong, few enough to read.
constexpr std::size_t kMaxDumpWarnings = 100;

// A problem with a file: as an error, why it cannot be read at all; as a
// warning, something it holds that was left out or read with a guess, the
// rest of the file being read.
struct DumpProblem {
    unsigned line = 0;    // 1-based; 0 when it is not on one line
    std::string message;  // one line, without the file's name
    std::string file;     // in a folder read as one machine, its file ("pu3"); empty otherwise
};

// One machine of a file. Our own format can hold several, each after a
// "# machine: NAME" line (cpureport --raw of several inputs); other files
// hold one, unnamed.
struct DumpedMachine {
    std::string name;                   // empty when the file does not name it
    Machine machine;                    // at least one processor with answers
    std::vector<DumpProblem> warnings;  // about the lines that describe this machine
};

struct DumpFile {
    std::vector<DumpedMachine> machines;  // at least one when the file reads
};

}  // namespace cpuprobe::dumps
