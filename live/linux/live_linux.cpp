// live.h on Linux: the CPUID and RDTSC instructions themselves, the kernel's
// placement from sysfs, and CLOCK_MONOTONIC_RAW as the reference clock.
#include <sched.h>
#include <time.h>
#include <x86intrin.h>

#include <cerrno>

#include "decode/clock/tsc_estimate.h"
#include "live/linux/instruction_cpuid.h"
#include "live/linux/kernel_tsc_rate.h"
#include "live/linux/live_processors.h"
#include "live/linux/pinned_thread.h"
#include "live/live.h"
#include "live/read_fallback.h"
#include "live/tsc_burst.h"

namespace cpuprobe::live {
namespace {

constexpr uint64_t kNanosecondsPerSecond = 1000000000;

// RDTSC between fences: LFENCE before it waits for the reference reading
// before to complete, LFENCE after keeps the reading after from starting
// first (Intel SDM vol. 2B, RDTSC: "not a serializing instruction"; AMD
// APM vol. 3, RDTSC, with LFENCE dispatch-serializing as Linux makes it).
uint64_t fenced_tsc() {
    _mm_lfence();
    const uint64_t tsc = __rdtsc();
    _mm_lfence();
    return tsc;
}

// CLOCK_MONOTONIC_RAW counts nanoseconds of the kernel's clocksource
// without NTP's slewing: the reference least bent by anything but the
// clocksource itself.
uint64_t monotonic_raw_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_RAW, &now);
    return static_cast<uint64_t>(now.tv_sec) * kNanosecondsPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

void sleep_one_second() {
    timespec left{1, 0};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
    }
}

}  // namespace

bool read_machine(const LiveOptions &options, Machine &out, std::string &) {
    const InstructionCpuid cpuid;
    out = options.every_processor ? read_every_processor(cpuid) : read_this_processor(cpuid);
    if (none_read(out)) out = read_this_processor(cpuid);
    return true;
}

// One second between a burst at each end, on one processor, so every TSC
// reading comes from the same counter; the sleep costs no accuracy, since
// only each burst's tightest brackets count.
bool measure_clock(const LiveOptions &, Measurement &out, std::string &) {
    out = Measurement{};
    out.reference = Measurement::Reference::monotonic_raw;
    TscSamples samples;
    samples.counter_hz = kNanosecondsPerSecond;
    {
        const int cpu = sched_getcpu();
        const PinnedThread pinned(cpu >= 0 ? static_cast<unsigned>(cpu) : 0);  // unpinned if refused
        take_burst(samples.start, fenced_tsc, monotonic_raw_ns);
        sleep_one_second();
        take_burst(samples.end, fenced_tsc, monotonic_raw_ns);
    }
    out.bracketed = decode::estimate_tsc_rate(samples);
    out.kernel = kernel_tsc_rate();
    return true;
}

std::string probe_library_version(const LiveOptions &) { return {}; }

}  // namespace cpuprobe::live
