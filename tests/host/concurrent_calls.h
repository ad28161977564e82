// ProcSpeedCalc called from several threads at once, as a host that measures
// on many threads does. Header-only and handed the export, so the host tests
// and the benchmark share it whichever way each loads the DLL.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

#include "cpuprobe.h"

namespace cpuprobe_test {

namespace concurrent_detail {

struct Call {
    CPUPROBE_PROCSPEEDCALC_FN proc_speed_calc;
    HANDLE start;
    float mhz;
};

inline DWORD WINAPI call_when_started(void *arg) {
    auto *call = static_cast<Call *>(arg);
    WaitForSingleObject(call->start, INFINITE);
    call->mhz = call->proc_speed_calc();
    return 0;
}

}  // namespace concurrent_detail

// Starts `threads` threads, releases them together so their one-second
// windows overlap, and returns each one's result in thread order. Fewer
// results than threads means some could not be started: callers check.
inline std::vector<float> call_proc_speed_calc_concurrently(CPUPROBE_PROCSPEEDCALC_FN proc_speed_calc,
                                                            std::size_t threads) {
    using concurrent_detail::Call;
    // Manual reset: one SetEvent releases every waiting thread.
    const HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (start == nullptr) return {};
    std::vector<Call> calls(threads, Call{proc_speed_calc, start, 0.0f});
    std::vector<HANDLE> handles;
    for (Call &call : calls) {
        const HANDLE thread = CreateThread(nullptr, 0, concurrent_detail::call_when_started, &call, 0, nullptr);
        if (thread == nullptr) break;
        handles.push_back(thread);
    }
    SetEvent(start);
    WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), TRUE, INFINITE);
    std::vector<float> results;
    for (std::size_t i = 0; i < handles.size(); ++i) {
        CloseHandle(handles[i]);
        results.push_back(calls[i].mhz);
    }
    CloseHandle(start);
    return results;
}

}  // namespace cpuprobe_test
