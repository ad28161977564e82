// Reading the live machine: each logical processor's CPUID answers, taken
// with the calling thread pinned to it, and where the operating system says
// each one sits.
#pragma once

#include "cpuprobe.h"
#include "model/machine.h"

namespace cpuprobe::live {

// Every active logical processor in every processor group, in the OS's
// order and numbered as the OS numbers them, each with the OS's placement.
// A processor the thread cannot be moved to (the process's affinity
// excludes it) is listed with its placement and no answers. The calling
// thread's affinity is restored before it returns.
Machine read_every_processor(CPUPROBE_CPUID_FN cpuid);

// Only the processor the calling thread runs on, held there while it is
// read; without a placement, since one processor says nothing about the
// machine's shape.
Machine read_this_processor(CPUPROBE_CPUID_FN cpuid);

}  // namespace cpuprobe::live
