#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "decode/clock/tsc_estimate.h"
#include "decode/decode.h"
#include "live_processors.h"
#include "live_report.h"
#include "output.h"
#include "probe_library.h"
#include "raw_dump.h"
#include "report/report.h"
#include "tsc_sampler.h"

namespace cpureport {
namespace {

using cpuprobe::Machine;

bool stderr_is_console() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// ProcSpeedCalc's second, bracketed by our own readings of the TSC against
// the performance counter just before and just after it, on the same thread:
// both rates come from the same second, and the whole takes it and 2 ms.
cpuprobe::Measurement measure_clock(const cpuprobe::loader::ProbeLibrary &library) {
    const uint64_t counter_hz = cpuprobe::loader::performance_counter_hz();
    const bool bracket = library.rdtsc != nullptr && counter_hz != 0;
    cpuprobe::loader::TscSampler sampler(library.rdtsc, cpuprobe::loader::read_performance_counter, counter_hz);
    if (bracket) sampler.open();
    cpuprobe::Measurement clock = cpuprobe::Measurement::from_dll(library.proc_speed_calc());
    if (bracket) {
        sampler.close();
        clock.bracketed = cpuprobe::decode::estimate_tsc_rate(sampler.samples());
    }
    return clock;
}

bool load(cpuprobe::loader::ProbeLibrary &library) {
    std::string error;
    if (library.load(error)) return true;
    complain(error);
    return false;
}

}  // namespace

int report_library_version() {
    cpuprobe::loader::ProbeLibrary library;
    if (!load(library)) return kExitLibraryUnusable;
    const std::string version = library.version();
    return write_output("cpuprobe.dll " + (version.empty() ? std::string("(no version resource)") : version) + "\n")
               ? 0
               : kExitCannotWrite;
}

int report_live(const Options &options) {
    cpuprobe::loader::ProbeLibrary library;
    if (!load(library)) return kExitLibraryUnusable;
    std::string error;
    if (!library.require({"cpuid"}, error) || (options.clock && !library.require({"ProcSpeedCalc"}, error))) {
        complain(error);
        return kExitLibraryUnusable;
    }

    const bool every = options.output != Output::raw || options.all_processors;
    Machine live = every ? cpuprobe::loader::read_every_processor(library.cpuid)
                         : cpuprobe::loader::read_this_processor(library.cpuid);
    const auto read = [](const cpuprobe::LogicalProcessor &p) { return !p.cpuid.empty(); };
    const auto unreadable = std::count_if(live.processors.begin(), live.processors.end(), std::not_fn(read));
    if (std::none_of(live.processors.begin(), live.processors.end(), read)) {
        live = cpuprobe::loader::read_this_processor(library.cpuid);
    } else if (unreadable > 0) {
        // The process may not run everywhere (a job object, start /affinity):
        // the report still describes the whole machine, from the operating
        // system's placement and the processors it could reach.
        complain("note: " + std::to_string(unreadable) +
                 " logical processors are outside this process's affinity and were not read");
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
        const std::string note = stderr_is_console() ? "cpureport: measuring the TSC rate for one second..." : "";
        std::fputs(note.c_str(), stderr);
        clock = measure_clock(library);
        if (!note.empty()) std::fputs(("\r" + std::string(note.size(), ' ') + "\r").c_str(), stderr);
    }
    const std::string report = options.output == Output::json ? cpuprobe::report::json_report("live", info, clock)
                                                              : cpuprobe::report::text_report("live", info, clock);
    return write_output(report) ? 0 : kExitCannotWrite;
}

}  // namespace cpureport
