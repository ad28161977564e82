#include "clock_accuracy.h"

#include <windows.h>

#include <cmath>
#include <cstddef>

#include "concurrent_calls.h"
#include "tsc_sampler.h"

namespace bench {
namespace {

constexpr int kSequentialCalls = 5;
constexpr std::size_t kConcurrentCalls = 4;

long long counter_now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

long long counter_frequency() {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
}

}  // namespace

ClockRun measure_clock(CPUPROBE_PROCSPEEDCALC_FN proc_speed_calc) {
    ClockRun run;
    const double frequency = double(counter_frequency());
    for (int i = 0; i < kSequentialCalls; ++i) {
        const long long before = counter_now();
        run.sequential_mhz.push_back(proc_speed_calc());
        const long long after = counter_now();
        run.beyond_second_ms.push_back((double(after - before) / frequency - 1.0) * 1000.0);
    }

    for (const float mhz : cpuprobe::loader::call_proc_speed_calc_concurrently(proc_speed_calc, kConcurrentCalls)) {
        run.concurrent_mhz.push_back(mhz);
    }
    return run;
}

BracketedRun measure_bracketed(CPUPROBE_RDTSC_FN rdtsc, CPUPROBE_PROCSPEEDCALC_FN proc_speed_calc, int runs) {
    BracketedRun run;
    const uint64_t hz = cpuprobe::loader::performance_counter_hz();
    for (int i = 0; i < runs; ++i) {
        cpuprobe::loader::TscSampler sampler(rdtsc, cpuprobe::loader::read_performance_counter, hz);
        sampler.open();
        run.proc_speed_calc_mhz.push_back(proc_speed_calc());
        sampler.close();
        const auto estimate = sampler.estimate();
        run.bracketed_mhz.push_back(estimate ? estimate->mhz : NAN);
        run.bound_ppm.push_back(estimate ? estimate->uncertainty_ppm : NAN);
    }
    return run;
}

BackgroundLoad::BackgroundLoad(double max_seconds) {
    deadline_ = counter_now() + static_cast<long long>(max_seconds * double(counter_frequency()));
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    for (DWORD i = 0; i < info.dwNumberOfProcessors; ++i) {
        handles_.push_back(CreateThread(nullptr, 0, spin, this, 0, nullptr));
    }
}

BackgroundLoad::~BackgroundLoad() {
    InterlockedExchange(&stop_, 1);
    WaitForMultipleObjects(static_cast<DWORD>(handles_.size()), handles_.data(), TRUE, INFINITE);
    for (void *h : handles_) CloseHandle(h);
}

unsigned long __stdcall BackgroundLoad::spin(void *arg) {
    auto *self = static_cast<BackgroundLoad *>(arg);
    volatile unsigned long long work = 0;
    while (!self->stop_ && counter_now() < self->deadline_) {
        for (int i = 0; i < 10000; ++i) work = work * 6364136223846793005ull + 1;
    }
    return 0;
}

}  // namespace bench
