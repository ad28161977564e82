// ProcSpeedCalc as hosts call it: first in a fresh process, alone, and from
// several threads at once, held against the test's own TSC-rate estimate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "concurrent_calls.h"
#include "loaded_library.h"
#include "reference_instructions.h"

namespace cpuprobe_test {
namespace {

// Loose on purpose: these are sanity bounds, not accuracy figures (those are
// the benchmark's). A preemption between the last counter read and RDTSC, or
// a busy machine, moves a result by a fraction of a percent; a wrong window,
// scale or register is off by far more.
constexpr double kSaneRelativeError = 0.05;

// TSC counts per second over half a second of the performance counter.
double estimate_tsc_mhz() {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    const uint64_t tsc_start = reference_rdtsc();
    Sleep(500);
    QueryPerformanceCounter(&end);
    const uint64_t tsc_end = reference_rdtsc();
    const double seconds = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    return double(tsc_end - tsc_start) / seconds / 1e6;
}

struct ProbeRun {
    double mhz;
    long long elapsed_counts;
    long long counts_per_second;
};

ProbeRun run_first_call_probe() {
    std::wstring exe = library_path();
    exe = exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"first_call_probe.exe";

    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE read_end, write_end;
    EXPECT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 0));
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write_end;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + exe + L"\"";
    const BOOL started =
        CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(write_end);
    if (!started) {
        CloseHandle(read_end);
        ADD_FAILURE() << "could not start first_call_probe.exe: error " << GetLastError();
        return {};
    }

    std::string output;
    char buffer[256];
    DWORD got;
    while (ReadFile(read_end, buffer, sizeof(buffer), &got, nullptr) && got > 0) output.append(buffer, got);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exit_code = 1;
    GetExitCodeProcess(process.hProcess, &exit_code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(read_end);

    EXPECT_EQ(exit_code, 0u) << output;
    ProbeRun run{};
    EXPECT_EQ(std::sscanf(output.c_str(), "%lf %lld %lld", &run.mhz, &run.elapsed_counts, &run.counts_per_second), 3)
        << "probe printed: " << output;
    return run;
}

TEST(ProcSpeedCalc, FirstCallInAFreshProcessMeasuresForAtLeastOneSecond) {
    const ProbeRun run = run_first_call_probe();
    EXPECT_GE(run.elapsed_counts, run.counts_per_second) << "the call returned before one second had passed";
    const double estimate = estimate_tsc_mhz();
    EXPECT_NEAR(run.mhz, estimate, estimate * kSaneRelativeError);
}

TEST(ProcSpeedCalc, AgreesWithAnIndependentEstimateAndKeepsItsFraction) {
    LoadedLibrary lib;
    const double estimate = estimate_tsc_mhz();
    const float mhz = lib.proc_speed_calc();
    EXPECT_NEAR(mhz, estimate, estimate * kSaneRelativeError);
    // A whole-MHz result would mean rounding; a TSC rate lands on an exact
    // integer about once in a thousand calls, so two in a row is a fault.
    const float again = lib.proc_speed_calc();
    EXPECT_FALSE(mhz == std::floor(mhz) && again == std::floor(again)) << mhz << " and " << again;
}

TEST(ProcSpeedCalc, ConcurrentCallersEachGetASaneResult) {
    LoadedLibrary lib;
    constexpr std::size_t kThreads = 4;
    const std::vector<float> results =
        cpuprobe::harness::call_proc_speed_calc_concurrently(lib.proc_speed_calc, kThreads);
    ASSERT_EQ(results.size(), kThreads) << "not every thread could be started";

    const double estimate = estimate_tsc_mhz();
    for (const float mhz : results) EXPECT_NEAR(mhz, estimate, estimate * kSaneRelativeError);
}

}  // namespace
}  // namespace cpuprobe_test
