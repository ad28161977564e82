// A machine in the raw format of Todd Allen's cpuid tool (cpuid -r), so that
// the tool can decode it (cpuid -f FILE) and cpureport --input reads it
// back (cpuid_tool_reader.h) with the same answers:
//   CPU 0:
//      0x00000004 0x01: eax=0x1c004122 ebx=0x01c0003f ecx=0x0000003f edx=0x00000000
// Every processor with answers under its "CPU N:" header, by its number in
// the dump, or "CPU:" alone where the machine is one processor 0 without a
// placement (as cpuid -1 -r writes it); every answer in (leaf, subleaf)
// order. The format holds neither the operating system's placement nor the
// processors it listed but the dump could not read: those are left out.
#pragma once

#include <string>

#include "model/machine.h"

namespace cpuprobe::dumps {

// One line each, ending in '\n'.
std::string format_cpuid_tool_machine(const Machine &machine);

}  // namespace cpuprobe::dumps
