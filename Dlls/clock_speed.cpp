// ProcSpeedCalc: the TSC rate, timed against the performance counter.
#include <windows.h>

#include "cpu_instructions.h"
#include "cpuprobe.h"

namespace {

// Counts in a one-second window over this are counts per microsecond: MHz.
constexpr double kMicrosecondsPerSecond = 1000000.0;

uint64_t read_performance_counter() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);  // cannot fail once the frequency query succeeded
    return static_cast<uint64_t>(now.QuadPart);
}

}  // namespace

extern "C" float CPUPROBE_CALL ProcSpeedCalc(void) {
    LARGE_INTEGER frequency{};
    if (!QueryPerformanceFrequency(&frequency)) {
        return 0.0f;  // no high-resolution counter: nothing to time against
    }

    // One frequency's worth of counts is one second, whatever the counter's
    // resolution; unsigned, so a reading past 2^63 still compares right.
    const uint64_t deadline = read_performance_counter() + static_cast<uint64_t>(frequency.QuadPart);
    const uint64_t first_count = cpuprobe::read_time_stamp_counter();

    // Spin rather than sleep: a sleep's wake-up latency would land inside the window.
    uint64_t now;
    do {
        now = read_performance_counter();
    } while (now < deadline);

    // Read at once, so the window closes on the reading that ended the spin.
    const uint64_t second_count = cpuprobe::read_time_stamp_counter();

    const double elapsed = static_cast<double>(static_cast<int64_t>(second_count)) -
                           static_cast<double>(static_cast<int64_t>(first_count));
    return static_cast<float>(elapsed / kMicrosecondsPerSecond);
}
