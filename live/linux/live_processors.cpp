/*
 * Builds a Machine for the live Linux system by pinning the calling thread to each processor in
 * turn and recording its CPUID answers through the given source, with placements and offline
 * numbers from sysfs. Each PinnedThread is scoped so the thread's affinity comes back before the
 * next step.
 */
#include "live/linux/live_processors.h"

#include <sched.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "live/linux/kernel_cpus.h"
#include "live/linux/pinned_thread.h"
#include "model/leaf_walk.h"

namespace cpuprobe::live {

Machine read_this_processor(const CpuidSource &cpuid) {
    LogicalProcessor processor;
    const int cpu = sched_getcpu();
    // sched_getcpu gives -1 on failure, which falls back to processor 0.
    processor.number = cpu >= 0 ? static_cast<unsigned>(cpu) : 0;
    {
        const PinnedThread pinned(processor.number);
        processor.cpuid = record_processor(cpuid);
    }
    Machine machine;
    machine.processors.push_back(std::move(processor));
    return machine;
}

Machine read_every_processor(const CpuidSource &cpuid) {
    const std::optional<KernelCpus> kernel = read_kernel_cpus();
    if (!kernel) return read_this_processor(cpuid);  // no sysfs: nothing tells of the others
    const std::vector<unsigned> allowed = allowed_cpus();
    Machine machine;
    for (const unsigned cpu : kernel->online) {
        LogicalProcessor processor;
        processor.number = cpu;
        const auto placed = kernel->placement.find(cpu);
        if (placed != kernel->placement.end()) processor.placement = placed->second;
        // binary_search relies on allowed_cpus being ascending; a processor outside the affinity
        // stays listed without answers.
        if (std::binary_search(allowed.begin(), allowed.end(), cpu)) {
            const PinnedThread pinned(cpu);
            if (pinned.ok()) processor.cpuid = record_processor(cpuid);
        }
        machine.processors.push_back(std::move(processor));
    }
    machine.offline = kernel->offline;
    return machine;
}

}  // namespace cpuprobe::live
