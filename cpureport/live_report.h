// The live machine, read through the live library (live/live.h): on
// Windows through cpuprobe.dll beside the program, on Linux with the CPUID
// instruction itself.
#pragma once

#include "command_line.h"

namespace cpureport {

// The report of the machine this runs on; the exit status.
int report_live(const Options &options);

// --version's line for cpuprobe.dll (Windows; nothing on Linux, which needs
// no DLL); the exit status.
int report_library_version();

}  // namespace cpureport
