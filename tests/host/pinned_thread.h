// Keeps the calling thread on one processor while comparing answers that
// differ between processors (APIC IDs in CPUID, per-core TSC offsets).
#pragma once

#include <windows.h>

namespace cpuprobe_test {

class PinnedThread {
public:
    PinnedThread() : previous_(SetThreadAffinityMask(GetCurrentThread(), 1)) {}
    ~PinnedThread() {
        if (previous_ != 0) SetThreadAffinityMask(GetCurrentThread(), previous_);
    }
    PinnedThread(const PinnedThread &) = delete;
    PinnedThread &operator=(const PinnedThread &) = delete;

private:
    DWORD_PTR previous_;
};

}  // namespace cpuprobe_test
