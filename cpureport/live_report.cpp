#include "live_report.h"

#include <cstdio>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "cpuprobe_decode.hpp"
#include "output.h"
#include "svg_files.h"

namespace cpureport {
namespace {

// Where a person watches: the one-second measurement says so while it runs.
bool stderr_is_terminal() {
#ifdef _WIN32
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

// --raw of the one processor the thread is on: its answers alone, without
// the section header that would name it (nothing else is in the file).
std::string without_header(const std::string &dump) {
    if (dump.compare(0, 5, "[cpu ") != 0) return dump;
    const auto end = dump.find('\n');
    return end == std::string::npos ? std::string() : dump.substr(end + 1);
}

}  // namespace

int report_library_version() {
    try {
        const std::optional<std::string> version = cpuprobe::probe_library_version();
#ifdef _WIN32
        return write_output("cpuprobe.dll " + version.value_or("(no version resource)") + "\n") ? 0 : kExitCannotWrite;
#else
        (void)version;
        return 0;  // Linux reads the processors itself: there is no cpuprobe.dll to name
#endif
    } catch (const cpuprobe::Error &e) {
        complain(e.what());
        return kExitLibraryUnusable;
    }
}

int report_live(const Options &options) {
    // --leaves shows one logical processor field by field, and --raw without
    // --all-processors the one the thread is on: only that one is read.
    const bool one = options.output == Output::leaves || (options.output == Output::raw && !options.all_processors);
    try {
        const cpuprobe::Machine live =
            cpuprobe::Machine::live(nullptr, one ? CPUPROBE_LIVE_THIS_PROCESSOR : CPUPROBE_LIVE_EVERY_PROCESSOR);
        if (const unsigned unread = live.count(CPUPROBE_PROCESSORS_UNREAD).value_or(0)) {
            // The process may not run everywhere (taskset, a cgroup's cpuset, a
            // job object, start /affinity): the report still describes the
            // whole machine, from the operating system's placement and the
            // processors it could reach.
            complain("note: " + std::to_string(unread) +
                     " logical processors are outside this process's affinity and were not read");
        }
        if (options.output == Output::leaves) return write_output(live.leaves_text("live")) ? 0 : kExitCannotWrite;
        if (options.output == Output::raw) {
            // Every answer read, and with --all-processors the operating
            // system's placement of every processor, read or not: --input
            // gives the same report from it.
            if (options.raw_format == RawFormat::cpuid) {
                return write_output(live.write_dump(CPUPROBE_DUMP_CPUID_TOOL)) ? 0 : kExitCannotWrite;
            }
            const std::string dump = live.write_dump(CPUPROBE_DUMP_OWN);
            return write_output(options.all_processors ? dump : without_header(dump)) ? 0 : kExitCannotWrite;
        }
        std::optional<cpuprobe::Clock> clock;
        if (options.clock) {
            const std::string note = stderr_is_terminal() ? "cpureport: measuring the TSC rate for one second..." : "";
            std::fputs(note.c_str(), stderr);
            try {
                clock = cpuprobe::Clock::measure();
            } catch (const cpuprobe::Error &) {
                if (!note.empty()) std::fputs(("\r" + std::string(note.size(), ' ') + "\r").c_str(), stderr);
                throw;
            }
            if (!note.empty()) std::fputs(("\r" + std::string(note.size(), ' ') + "\r").c_str(), stderr);
        }
        const cpuprobe::Clock *measured = clock ? &*clock : nullptr;
        const std::string report =
            options.output == Output::json ? live.json("live", measured) : live.text_report("live", measured);
        if (!write_output(report)) return kExitCannotWrite;
        return options.svg.empty() || SvgFiles(options.svg).write(live, "live") ? 0 : kExitCannotWrite;
    } catch (const cpuprobe::Error &e) {
        complain(e.what());
        return kExitLibraryUnusable;
    }
}

}  // namespace cpureport
