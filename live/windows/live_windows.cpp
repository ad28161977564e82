// live.h on Windows: through cpuprobe.dll, loaded afresh by each call (a
// LoadLibrary of a loaded DLL only counts a reference).
#include <windows.h>

#include "decode/clock/tsc_estimate.h"
#include "live/live.h"
#include "live/read_fallback.h"
#include "live/windows/live_processors.h"
#include "live/windows/probe_library.h"
#include "live/windows/tsc_sampler.h"

namespace cpuprobe::live {

bool read_machine(const LiveOptions &options, Machine &out, std::string &error) {
    ProbeLibrary library;
    if (!library.load(options.probe_library, error) || !library.require({"cpuid"}, error)) return false;
    out = options.every_processor ? read_every_processor(library.cpuid) : read_this_processor(library.cpuid);
    if (none_read(out)) out = read_this_processor(library.cpuid);
    return true;
}

// ProcSpeedCalc's second, bracketed by our own readings of the TSC against
// the performance counter just before and just after it, on the same thread:
// both rates come from the same second, and the whole takes it and 2 ms.
bool measure_clock(const LiveOptions &options, Measurement &out, std::string &error) {
    ProbeLibrary library;
    if (!library.load(options.probe_library, error) || !library.require({"ProcSpeedCalc"}, error)) return false;
    const uint64_t counter_hz = performance_counter_hz();
    const bool bracket = library.rdtsc != nullptr && counter_hz != 0;
    TscSampler sampler(library.rdtsc, read_performance_counter, counter_hz);
    if (bracket) sampler.open();
    out = Measurement::from_dll(library.proc_speed_calc());
    if (bracket) {
        sampler.close();
        out.reference = Measurement::Reference::performance_counter;
        out.bracketed = decode::estimate_tsc_rate(sampler.samples());
    }
    return true;
}

std::string probe_library_version(const LiveOptions &options) {
    ProbeLibrary library;
    std::string error;
    return library.load(options.probe_library, error) ? library.version() : std::string();
}

}  // namespace cpuprobe::live
