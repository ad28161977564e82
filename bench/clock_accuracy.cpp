#include "clock_accuracy.h"

#include <windows.h>

#include <cmath>
#include <cstddef>

#include "concurrent_calls.h"
#include "decode/clock/tsc_estimate.h"
#include "live/windows/tsc_sampler.h"

namespace bench {
namespace {

constexpr int kSequentialCalls = 5;
constexpr std::size_t kConcurrentCalls = 4;

}  // namespace

ClockRun run_proc_speed_calc(CPUPROBE_PROCSPEEDCALC_FN proc_speed_calc) {
    ClockRun run;
    const double frequency = double(cpuprobe::live::performance_counter_hz());
    for (int i = 0; i < kSequentialCalls; ++i) {
        const uint64_t before = cpuprobe::live::read_performance_counter();
        run.sequential_mhz.push_back(proc_speed_calc());
        const uint64_t after = cpuprobe::live::read_performance_counter();
        run.beyond_second_ms.push_back((double(after - before) / frequency - 1.0) * 1000.0);
    }

    for (const float mhz : cpuprobe::harness::call_proc_speed_calc_concurrently(proc_speed_calc, kConcurrentCalls)) {
        run.concurrent_mhz.push_back(mhz);
    }
    return run;
}

BracketedRun measure_bracketed(CPUPROBE_RDTSC_FN rdtsc, CPUPROBE_PROCSPEEDCALC_FN proc_speed_calc, int runs) {
    BracketedRun run;
    const uint64_t hz = cpuprobe::live::performance_counter_hz();
    for (int i = 0; i < runs; ++i) {
        cpuprobe::live::TscSampler sampler(rdtsc, cpuprobe::live::read_performance_counter, hz);
        sampler.open();
        run.proc_speed_calc_mhz.push_back(proc_speed_calc());
        sampler.close();
        const auto estimate = cpuprobe::decode::estimate_tsc_rate(sampler.samples());
        run.bracketed_mhz.push_back(estimate ? estimate->mhz : NAN);
        run.bound_ppm.push_back(estimate ? estimate->uncertainty_ppm : NAN);
    }
    return run;
}

BackgroundLoad::BackgroundLoad(double max_seconds) {
    deadline_ = cpuprobe::live::read_performance_counter() +
                static_cast<uint64_t>(max_seconds * double(cpuprobe::live::performance_counter_hz()));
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
    while (!self->stop_ && cpuprobe::live::read_performance_counter() < self->deadline_) {
        for (int i = 0; i < 10000; ++i) work = work * 6364136223846793005ull + 1;
    }
    return 0;
}

}  // namespace bench
