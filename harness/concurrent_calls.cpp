#include "concurrent_calls.h"

#include <windows.h>

namespace cpuprobe::harness {
namespace {

struct Call {
    CPUPROBE_PROCSPEEDCALC_FN proc_speed_calc;
    HANDLE start;
    float mhz;
};

DWORD WINAPI call_when_started(void *arg) {
    auto *call = static_cast<Call *>(arg);
    WaitForSingleObject(call->start, INFINITE);
    call->mhz = call->proc_speed_calc();
    return 0;
}

}  // namespace

std::vector<float> call_proc_speed_calc_concurrently(CPUPROBE_PROCSPEEDCALC_FN proc_speed_calc, std::size_t threads) {
    // Manual reset: one SetEvent releases every waiting thread.
    const HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (start == nullptr) return {};
    std::vector<Call> calls(threads, Call{proc_speed_calc, start, 0.0f});
    std::vector<HANDLE> handles;
    for (Call &call : calls) {
        const HANDLE thread = CreateThread(nullptr, 0, call_when_started, &call, 0, nullptr);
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

}  // namespace cpuprobe::harness
