// cpureport: prints the processor report, read live through cpuprobe.dll or
// from saved CPUID dumps.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "command_line.h"
#include "console_code_page.h"
#include "cpuid/leaf_walk.h"
#include "decode.h"
#include "dump/reader.h"
#include "dump/writer.h"
#include "input_file.h"
#include "live_processors.h"
#include "probe_library.h"
#include "report.h"
#include "text.h"
#include "tsc_sampler.h"

namespace {

using cpuprobe::decode::CpuInfo;
using cpuprobe::decode::MachineDump;
using namespace cpureport;

constexpr int kExitLibraryUnusable = 1;
constexpr int kExitUsage = 2;
constexpr int kExitSomeInputsFailed = 3;
constexpr int kExitCannotWrite = 4;

constexpr const char *kVersion = CPUPROBE_VERSION;

// The narrow argv is in the ANSI code page, which cannot hold every name;
// the wide command line can, and UTF-8 carries it from there on.
std::vector<std::string> utf8_arguments() {
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i) args.push_back(cpuprobe::win32::to_utf8(wide[i]));
    LocalFree(wide);
    return args;
}

void complain(const std::string &message) { std::fprintf(stderr, "cpureport: %s\n", message.c_str()); }

bool stderr_is_console() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void print_raw(const MachineDump &machine, bool sections) {
    for (size_t i = 0; i < machine.processors.size(); ++i) {
        if (machine.processors[i].cpuid.empty()) continue;  // not read: nothing to list
        if (sections) std::printf("%s\n", cpuprobe::decode::format_section_line(machine.processors[i].number).c_str());
        const cpuprobe::decode::CpuidView view(machine.processors[i].cpuid);
        for (const auto &answer : cpuprobe::decode::walk_leaves(view)) {
            std::printf("%s\n", cpuprobe::decode::format_leaf_line(answer).c_str());
        }
    }
}

void print_report(Output output, const std::string &source, const CpuInfo &info, const Measurement &clock) {
    const std::string report =
        output == Output::json ? json_report(source, info, clock) : text_report(source, info, clock);
    std::fputs(report.c_str(), stdout);
}

// ProcSpeedCalc's second, bracketed by our own readings of the TSC against
// the performance counter just before and just after it, on the same thread:
// both rates come from the same second, and the whole takes it and 2 ms.
Measurement measure_clock(const cpuprobe::loader::ProbeLibrary &library) {
    const uint64_t counter_hz = cpuprobe::loader::performance_counter_hz();
    const bool bracket = library.rdtsc != nullptr && counter_hz != 0;
    cpuprobe::loader::TscSampler sampler(library.rdtsc, cpuprobe::loader::read_performance_counter, counter_hz);
    if (bracket) sampler.open();
    Measurement clock = Measurement::from_dll(library.proc_speed_calc());
    if (bracket) {
        sampler.close();
        clock.bracketed = sampler.estimate();
    }
    return clock;
}

int report_inputs(const Options &options) {
    bool any_failed = false;
    bool first = true;
    for (const std::string &path : options.inputs) {
        std::string text, error;
        MachineDump machine;
        cpuprobe::decode::DumpError fault;
        if (!read_input_file(path, text, error)) {
            complain(path + ": " + error);
            any_failed = true;
            continue;
        }
        if (!cpuprobe::decode::read_dump(text, machine, fault)) {
            complain(path + ":" + (fault.line ? std::to_string(fault.line) + ":" : std::string()) + " " +
                     fault.message);
            any_failed = true;
            continue;
        }
        if (options.output == Output::raw) {
            if (options.inputs.size() > 1) std::printf("# %s\n", path.c_str());
            print_raw(machine, machine.processors.size() > 1);
        } else {
            if (options.output == Output::text && !first) std::fputs("\n", stdout);
            print_report(options.output, path, cpuprobe::decode::decode(machine), {});
        }
        first = false;
    }
    return any_failed ? kExitSomeInputsFailed : 0;
}

int report_live(const Options &options) {
    cpuprobe::loader::ProbeLibrary library;
    std::string error;
    if (!library.load(error)) {
        complain(error);
        return kExitLibraryUnusable;
    }
    if (options.version) {
        const std::string version = library.version();
        std::printf("cpuprobe.dll %s\n", version.empty() ? "(no version resource)" : version.c_str());
        return 0;
    }
    if (!library.require({"cpuid"}, error) || (options.measure_clock && !library.require({"ProcSpeedCalc"}, error))) {
        complain(error);
        return kExitLibraryUnusable;
    }

    const bool every = options.output != Output::raw || options.all_processors;
    MachineDump live = every ? cpuprobe::loader::read_every_processor(library.cpuid)
                             : cpuprobe::loader::read_this_processor(library.cpuid);
    const auto read = [](const cpuprobe::decode::ProcessorDump &p) { return !p.cpuid.empty(); };
    const auto unreadable = std::count_if(live.processors.begin(), live.processors.end(), std::not_fn(read));
    if (std::none_of(live.processors.begin(), live.processors.end(), read)) {
        live = cpuprobe::loader::read_this_processor(library.cpuid);
    } else if (unreadable > 0) {
        // The process may not run everywhere (a job object, start /affinity):
        // what follows describes only the processors it could reach.
        complain("note: " + std::to_string(unreadable) +
                 " logical processors are outside this process's affinity and were not read");
    }
    if (options.output == Output::raw) {
        print_raw(live, options.all_processors);
        return 0;
    }

    const CpuInfo info = cpuprobe::decode::decode(live);
    Measurement clock;
    if (options.measure_clock) {
        const std::string note = stderr_is_console() ? "cpureport: measuring the TSC rate for one second..." : "";
        std::fputs(note.c_str(), stderr);
        clock = measure_clock(library);
        if (!note.empty()) std::fputs(("\r" + std::string(note.size(), ' ') + "\r").c_str(), stderr);
    }
    print_report(options.output, "live", info, clock);
    return 0;
}

// Output that did not reach its destination is a failure, not a success.
int finish(int status) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        complain(std::string("cannot write the output: ") + (errno ? std::strerror(errno) : "write error"));
        return kExitCannotWrite;
    }
    return status;
}

}  // namespace

int main() {
    const ConsoleCodePage utf8_console(CP_UTF8);  // we print UTF-8; a console shows it so until we exit
    Options options;
    std::string error;
    if (!parse_command_line(utf8_arguments(), options, error)) {
        complain(error);
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return finish(0);
    }
    if (options.version) std::printf("cpureport %s\n", kVersion);
    return finish(options.inputs.empty() ? report_live(options) : report_inputs(options));
}
