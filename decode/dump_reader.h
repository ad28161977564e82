// Reading saved CPUID dumps. The format is told from the file's first CPUID
// line; each has its own reader:
//   - our own (dump_writer.h, own_dump_reader.h):
//       "CPUID 00000004.2: EAX EBX ECX EDX", sections "[cpu N]";
//   - the register-dump text of common CPU-info tools and public collections
//     (register_dump_reader.h): "CPUID 00000004: EAX-EBX-ECX-EDX [SL 02]";
//   - libcpuid's raw format (libcpuid_dump_reader.h):
//       "basic_cpuid[N]=EAX EBX ECX EDX".
// Every format: a UTF-8 BOM, CRLF line ends and blanks around a line are
// normal; a section is one logical processor, and a file without section
// headers is one. Pure: the caller reads the file, bounded by kMaxDumpBytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dump.h"

namespace cpuprobe::decode {

// Beyond this a file is not a CPUID dump: the largest real one, every leaf
// of 32 logical processors, is about 150 KB.
constexpr std::size_t kMaxDumpBytes = 4u << 20;

// Linux's largest configuration (NR_CPUS) has 8192 logical processors.
constexpr std::size_t kMaxDumpSections = 8192;

// Over twice the ~1,800 answers the bounded leaf walk (leaf_walk.h) can list
// for one processor: 4 ranges of 256 leaves plus the subleaf lists.
constexpr std::size_t kMaxSectionAnswers = 4096;

struct DumpError {
    unsigned line = 0;    // 1-based; 0 when the fault is not on one line
    std::string message;  // one line, without the file's name
};

// Fills `out` and returns true, or returns false with `error` set and `out`
// empty. Every section must answer leaf 0. Memory stays within the bounds
// above and a few times the text's size.
bool read_dump(std::string_view text, MachineDump &out, DumpError &error);

}  // namespace cpuprobe::decode
