// Our own dump format, as --raw prints it and --input reads it back
// (own_reader.h):
//   # machine: dumps/epyc.txt                     (before each machine, when a file holds several)
//   # offline: 3, 5                               (the processors the OS has switched off, if any)
//   [cpu 3: group 0, package 0, core 1]           (before each processor, unless the machine is
//   CPUID 00000004.2: 1c004121 01c0003f 0000003f 00000000    one processor 0 with no placement;
//                                                  Linux's placement adds ", die D" before the core)
// Every answer a processor holds, in (leaf, subleaf) order: the basic range,
// the hypervisor's, the extended and Centaur's. A processor the operating
// system listed but the dump could not read is its header alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dumps/dump_file.h"
#include "model/leaf_walk.h"

namespace cpuprobe::dumps {

// "CPUID 00000004.2": how our format, and every message about a dump, names
// a leaf and subleaf.
std::string answer_key(uint32_t leaf, uint32_t subleaf);
std::string format_leaf_line(const LeafAnswer &answer);
std::string format_section_line(unsigned cpu);
std::string format_section_line(const LogicalProcessor &processor);     // with its placement, if it has one
std::string format_machine_line(const std::string &name);               // control characters become '?'
std::string format_offline_line(const std::vector<unsigned> &offline);  // "# offline: 3, 5"

// The whole machine, one line each ending in '\n'.
std::string format_machine(const Machine &machine);

}  // namespace cpuprobe::dumps
