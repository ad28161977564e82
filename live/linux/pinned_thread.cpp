#include "live/linux/pinned_thread.h"

#include <sched.h>

#include <memory>

#include "live/linux/cpu_list.h"

namespace cpuprobe::live {
namespace {

// A mask as large as the largest configuration (kMaxCpuNumber): the kernel
// refuses a smaller one than its own (EINVAL) on machines with many CPUs.
constexpr int kMaskCpus = kMaxCpuNumber + 1;

// sched_setaffinity moves the calling thread before it returns (it is the
// one running); yield a few times anyway before saying it is not there, in
// case a kernel defers the move to the next scheduling decision.
constexpr int kMigrationAttempts = 100;

struct FreeCpuSet {
    void operator()(cpu_set_t *set) const { CPU_FREE(set); }
};

struct CpuMask {
    CpuMask() : set(CPU_ALLOC(kMaskCpus)), size(CPU_ALLOC_SIZE(kMaskCpus)) { CPU_ZERO_S(size, set.get()); }
    std::unique_ptr<cpu_set_t, FreeCpuSet> set;
    std::size_t size;
};

bool set_affinity(const std::vector<unsigned> &cpus) {
    CpuMask mask;
    for (const unsigned cpu : cpus) CPU_SET_S(cpu, mask.size, mask.set.get());
    return sched_setaffinity(0, mask.size, mask.set.get()) == 0;
}

bool runs_on(unsigned cpu) {
    for (int attempt = 0; attempt < kMigrationAttempts; ++attempt) {
        if (sched_getcpu() == static_cast<int>(cpu)) return true;
        sched_yield();
    }
    return false;
}

}  // namespace

std::vector<unsigned> allowed_cpus() {
    CpuMask mask;
    std::vector<unsigned> cpus;
    if (sched_getaffinity(0, mask.size, mask.set.get()) != 0) return cpus;
    for (int cpu = 0; cpu < kMaskCpus; ++cpu) {
        if (CPU_ISSET_S(cpu, mask.size, mask.set.get())) cpus.push_back(static_cast<unsigned>(cpu));
    }
    return cpus;
}

PinnedThread::PinnedThread(unsigned cpu) : previous_(allowed_cpus()) {
    pinned_ = !previous_.empty() && set_affinity({cpu}) && runs_on(cpu);
}

PinnedThread::~PinnedThread() {
    if (!previous_.empty()) set_affinity(previous_);
}

}  // namespace cpuprobe::live
