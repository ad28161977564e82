#include <cstdio>

#include "live_report.h"
#include "output.h"

namespace cpureport {

int report_live(const Options &) {
    complain(
        "this build decodes saved dumps only (--input FILE...): reading the live processors needs Windows, "
        "where cpureport.exe reads them through cpuprobe.dll");
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

int report_library_version() { return 0; }  // no cpuprobe.dll here

}  // namespace cpureport
