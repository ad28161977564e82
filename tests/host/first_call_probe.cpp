// A host whose very first call into a freshly loaded cpuprobe.dll is
// ProcSpeedCalc. Prints "<MHz> <elapsed counts> <counts per second>".
#include <windows.h>

#include <cstdio>

#include "loaded_library.h"

int main() {
    cpuprobe_test::LoadedLibrary lib;
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    const float mhz = lib.proc_speed_calc();
    QueryPerformanceCounter(&end);
    std::printf("%.6f %lld %lld\n", static_cast<double>(mhz), end.QuadPart - start.QuadPart, frequency.QuadPart);
    return 0;
}
