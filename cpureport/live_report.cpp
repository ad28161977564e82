#include "live_report.h"

#include <algorithm>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "decode/decode.h"
#include "decode/details/leaf_fields.h"
#include "live/live.h"
#include "output.h"
#include "raw_dump.h"
#include "report/leaves_text.h"
#include "report/report.h"

namespace cpureport {
namespace {

using cpuprobe::Machine;

// Where a person watches: the one-second measurement says so while it runs.
bool stderr_is_terminal() {
#ifdef _WIN32
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace

int report_library_version() {
#ifdef _WIN32
    const cpuprobe::live::LiveOptions library;  // cpuprobe.dll beside cpureport.exe
    const std::string version = cpuprobe::live::probe_library_version(library);
    if (version.empty()) {
        // No version resource, or no usable DLL: reading this processor
        // through it tells which, and why.
        cpuprobe::live::LiveOptions one = library;
        one.every_processor = false;
        Machine ignored;
        std::string error;
        if (!cpuprobe::live::read_machine(one, ignored, error)) {
            complain(error);
            return kExitLibraryUnusable;
        }
    }
    return write_output("cpuprobe.dll " + (version.empty() ? std::string("(no version resource)") : version) + "\n")
               ? 0
               : kExitCannotWrite;
#else
    return 0;  // Linux reads the processors itself: there is no cpuprobe.dll to name
#endif
}

int report_live(const Options &options) {
    cpuprobe::live::LiveOptions live_options;
    // --leaves shows one logical processor field by field: this thread's.
    live_options.every_processor =
        options.output != Output::leaves && (options.output != Output::raw || options.all_processors);
    Machine live;
    std::string error;
    if (!cpuprobe::live::read_machine(live_options, live, error)) {
        complain(error);
        return kExitLibraryUnusable;
    }
    const auto unread = std::count_if(live.processors.begin(), live.processors.end(),
                                      [](const cpuprobe::LogicalProcessor &p) { return p.cpuid.empty(); });
    if (unread > 0) {
        // The process may not run everywhere (taskset, a cgroup's cpuset, a
        // job object, start /affinity): the report still describes the
        // whole machine, from the operating system's placement and the
        // processors it could reach.
        complain("note: " + std::to_string(unread) +
                 " logical processors are outside this process's affinity and were not read");
    }
    if (options.output == Output::leaves) {
        const std::string leaves = cpuprobe::report::leaves_text("live", cpuprobe::decode::decode_leaf_fields(live));
        return write_output(leaves) ? 0 : kExitCannotWrite;
    }
    if (options.output == Output::raw) {
        // Every answer read, and with --all-processors the operating
        // system's placement of every processor, read or not: --input gives
        // the same report from it. Without, the one processor's lines alone.
        if (!options.all_processors) live.processors.front().number = 0;
        return write_output(raw_dump(live, options.raw_format)) ? 0 : kExitCannotWrite;
    }

    const cpuprobe::CpuInfo info = cpuprobe::decode::decode(live);
    cpuprobe::Measurement clock;
    if (options.clock) {
        const std::string note = stderr_is_terminal() ? "cpureport: measuring the TSC rate for one second..." : "";
        std::fputs(note.c_str(), stderr);
        const bool measured = cpuprobe::live::measure_clock(live_options, clock, error);
        if (!note.empty()) std::fputs(("\r" + std::string(note.size(), ' ') + "\r").c_str(), stderr);
        if (!measured) {
            complain(error);
            return kExitLibraryUnusable;
        }
    }
    const std::string report = options.output == Output::json ? cpuprobe::report::json_report("live", info, clock)
                                                              : cpuprobe::report::text_report("live", info, clock);
    return write_output(report) ? 0 : kExitCannotWrite;
}

}  // namespace cpureport
