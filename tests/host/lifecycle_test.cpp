// Loading, unloading and host threads coming and going leave the library
// working: it keeps nothing between calls.
#include <gtest/gtest.h>

#include "loaded_library.h"
#include "pinned_thread.h"

namespace cpuprobe_test {
namespace {

DWORD WINAPI call_exports_on_thread(void *arg) {
    const auto *lib = static_cast<const LoadedLibrary *>(arg);
    CpuidRegisters regs{0, 0, 0, 0};
    lib->cpuid(&regs);
    return regs.eax != 0 && lib->rdtsc() != 0 ? 0 : 1;
}

TEST(Lifecycle, RepeatedLoadAndUnloadLeavesLaterCallsUnaffected) {
    std::array<uint32_t, 4> first{};
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        {
            LoadedLibrary lib;
            const auto answer = lib.query(0, 0);
            if (round == 0) first = answer;
            EXPECT_EQ(answer, first);
            EXPECT_NE(lib.rdtsc(), 0u);
        }
        EXPECT_EQ(GetModuleHandleW(L"cpuprobe.dll"), nullptr) << "the DLL stayed loaded after FreeLibrary";
    }
}

TEST(Lifecycle, ThreadsStartingAndEndingWhileLoadedChangeNothing) {
    LoadedLibrary lib;
    const auto before = lib.query(0, 0);

    constexpr int kRounds = 8, kThreads = 8;
    for (int round = 0; round < kRounds; ++round) {
        HANDLE threads[kThreads];
        for (HANDLE &t : threads) {
            t = CreateThread(nullptr, 0, call_exports_on_thread, &lib, 0, nullptr);
            ASSERT_NE(t, nullptr);
        }
        WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE);
        for (HANDLE t : threads) {
            DWORD code = 1;
            GetExitCodeThread(t, &code);
            EXPECT_EQ(code, 0u);
            CloseHandle(t);
        }
    }
    EXPECT_EQ(lib.query(0, 0), before);
}

TEST(Lifecycle, AnyExportMayBeCalledFirst) {
    // A fresh load for each order: no export depends on another having run.
    {
        LoadedLibrary lib;
        EXPECT_NE(lib.rdtsc(), 0u);
    }
    {
        LoadedLibrary lib;
        EXPECT_GE(lib.query(0, 0)[0], 1u);
    }
}

}  // namespace
}  // namespace cpuprobe_test
