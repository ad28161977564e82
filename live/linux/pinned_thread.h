// The calling thread held on one logical processor, and the processors it
// may run on at all (its affinity, which `taskset` and a cgroup's cpuset
// narrow).
#pragma once

#include <vector>

namespace cpuprobe::live {

// The processors the calling thread may run on (sched_getaffinity), in
// ascending order; empty when the kernel will not say.
std::vector<unsigned> allowed_cpus();

// For its lifetime, holds the calling thread on `cpu`, then gives the thread
// its former affinity back. ok() is false when the kernel refused (a
// processor outside the cgroup's cpuset) or the thread was not seen there.
class PinnedThread {
public:
    explicit PinnedThread(unsigned cpu);
    ~PinnedThread();
    PinnedThread(const PinnedThread &) = delete;
    PinnedThread &operator=(const PinnedThread &) = delete;
    bool ok() const { return pinned_; }

private:
    std::vector<unsigned> previous_;
    bool pinned_ = false;
};

}  // namespace cpuprobe::live
