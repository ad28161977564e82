// Reading saved CPUID dumps. Three formats are recognised from their lines:
//   - our own (dump_writer.h): "CPUID 00000004.2: EAX EBX ECX EDX", "[cpu N]";
//   - the register-dump text of common CPU-info tools and public collections:
//     "CPUID 00000004: EAX-EBX-ECX-EDX [SL 02]", sections "Logical CPU #N";
//   - libcpuid's raw format: "basic_cpuid[N]=EAX EBX ECX EDX", ...
// Pure: the caller reads the file (and bounds its size).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dump.h"

namespace cpuprobe::decode {

// Beyond this a file is not a CPUID dump: the largest real one, every leaf
// of 32 logical processors, is about 150 KB.
constexpr std::size_t kMaxDumpBytes = 4u << 20;

struct DumpError {
    unsigned line = 0;  // 1-based; 0 when the fault is not on one line
    std::string message;
};

// Fills `out` and returns true, or returns false with `error` set. Every
// section must answer leaf 0.
bool read_dump(std::string_view text, MachineDump &out, DumpError &error);

}  // namespace cpuprobe::decode
