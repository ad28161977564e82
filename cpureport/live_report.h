// The live machine: what only Windows can read, through cpuprobe.dll beside
// the program (live_report_windows.cpp). Elsewhere cpureport decodes saved
// dumps only, and says so (live_report_posix.cpp).
#pragma once

#include "command_line.h"

namespace cpureport {

// The report of the machine this runs on; the exit status.
int report_live(const Options &options);

// --version's line for cpuprobe.dll; the exit status.
int report_library_version();

}  // namespace cpureport
