// cpureport: prints the processor report, read through cpuprobe.dll.
#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "decode.h"
#include "dump_writer.h"
#include "live_cpuid.h"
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

    cpuprobe::loader::ProbeLibrary library;
    if (!library.load(error)) {
        std::fprintf(stderr, "cpureport: %s\n", error.c_str());
        return kExitLibraryUnusable;
    }
    if (options.mode == Mode::version) {
        const std::string version = library.version();
        std::printf("cpuprobe.dll %s\n", version.empty() ? "(no version resource)" : version.c_str());
        return 0;
    }

    const cpuprobe::loader::LiveCpuid live(library.cpuid);
    const cpuprobe::decode::CpuidView cpu(live);

    if (options.mode == Mode::raw) {
        for (const auto &answer : cpuprobe::decode::walk_leaves(cpu)) {
            std::printf("%s\n", cpuprobe::decode::format_leaf_line(answer).c_str());
        }
        return 0;
    }

    const CpuInfo info = cpuprobe::decode::decode(cpu);
    Measurement clock;
    if (options.measure_clock) {
        clock.attempted = true;
        const float mhz = library.proc_speed_calc();
        if (mhz != 0.0f) clock.tsc_mhz = mhz;
    }
    const std::string report = options.mode == Mode::json ? json_report("live", info, clock) : text_report(info, clock);
    std::fputs(report.c_str(), stdout);
    return 0;
}
