// cpureport: prints the processor report, read through cpuprobe.dll.
#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "cpu_decode.h"
#include "cpuid_dump.h"
#include "probe_library.h"
#include "report.h"

namespace {

constexpr int kExitLibraryUnusable = 1;
constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char **argv) {
    using namespace cpureport;

    Options options;
    std::string error;
    if (!parse_command_line(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "cpureport: %s\n%s", error.c_str(), kUsage);
        return kExitUsage;
    }
    if (options.mode == Mode::help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    ProbeLibrary library;
    if (!library.load(error)) {
        std::fprintf(stderr, "cpureport: %s\n", error.c_str());
        return kExitLibraryUnusable;
    }
    if (options.mode == Mode::version) {
        const std::string version = library.version();
        std::printf("cpuprobe.dll %s\n", version.empty() ? "(no version resource)" : version.c_str());
        return 0;
    }

    const FunctionCpuid cpu([&library](uint32_t leaf, uint32_t subleaf) {
        CpuidRegisters regs{leaf, 0, subleaf, 0};
        library.cpuid(&regs);
        return Registers{regs.eax, regs.ebx, regs.ecx, regs.edx};
    });

    if (options.mode == Mode::raw) {
        for (const DumpEntry &entry : dump_cpuid(cpu)) std::printf("%s\n", format_dump_line(entry).c_str());
        return 0;
    }

    const CpuInfo info = decode(cpu);
    Measurement clock;
    if (options.measure_clock) {
        clock.attempted = true;
        const float mhz = library.proc_speed_calc();
        if (mhz != 0.0f) clock.tsc_mhz = mhz;
    }
    const std::string report = options.mode == Mode::json ? json_report(info, clock) : text_report(info, clock);
    std::fputs(report.c_str(), stdout);
    return 0;
}
