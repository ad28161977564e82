// Reading the live machine on Linux: each logical processor's CPUID
// answers, taken with the calling thread pinned to it, and where the kernel
// says each one sits. read_machine (live.h) reads through the instruction;
// the tests pass a source that checks where each query ran.
#pragma once

#include "model/machine.h"
#include "model/registers.h"

namespace cpuprobe::live {

// Every processor the kernel has online, in its order and numbered as it
// numbers them, each with the kernel's placement, and the offline ones
// named. A processor outside the calling thread's affinity (taskset, a
// cgroup's cpuset: a narrowing the user chose, which is kept) is listed
// with its placement and no answers. The thread's affinity is given back
// before it returns. Without sysfs, the processor the thread is on alone.
Machine read_every_processor(const CpuidSource &cpuid);

// Only the processor the calling thread runs on, held there while it is
// read, numbered as the kernel numbers it; without a placement.
Machine read_this_processor(const CpuidSource &cpuid);

}  // namespace cpuprobe::live
