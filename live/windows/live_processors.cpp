/*
 * Builds a Machine for the live Windows system: each active processor, named by its processor
 * group and number within the group, is pinned to in turn and read through the DLL's cpuid export,
 * with group, package and core from GetLogicalProcessorInformationEx. read does the pinning and
 * placement for any list of numbered places; read_every_processor numbers every active place in
 * order, read_this_processor finds the current one's number and then drops its placement.
 */
#include "live/windows/live_processors.h"

#include <windows.h>

#include <map>
#include <utility>
#include <vector>

#include "live/windows/live_cpuid.h"
#include "model/leaf_walk.h"

namespace cpuprobe::live {
namespace {

using Place = std::pair<WORD, BYTE>;  // processor group, number within it

// A new affinity takes effect at the next scheduling decision; yield until
// the thread is where it was sent (bounded, in case the OS disagrees).
constexpr int kMigrationAttempts = 100;

// Yields between checks; after 100 misses the pin counts as failed.
bool runs_on(const Place &place) {
    for (int attempt = 0; attempt < kMigrationAttempts; ++attempt) {
        PROCESSOR_NUMBER now{};
        GetCurrentProcessorNumberEx(&now);
        if (now.Group == place.first && now.Number == place.second) return true;
        SwitchToThread();
    }
    return false;
}

// Holds the calling thread on one processor for its lifetime.
class Pinned {
public:
    explicit Pinned(const Place &place) {
        GROUP_AFFINITY target{};
        target.Group = place.first;
        // One bit selects the processor within its group; previous_ receives the thread's former
        // affinity for the destructor.
        target.Mask = KAFFINITY(1) << place.second;
        pinned_ = SetThreadGroupAffinity(GetCurrentThread(), &target, &previous_) && runs_on(place);
    }
    ~Pinned() { SetThreadGroupAffinity(GetCurrentThread(), &previous_, nullptr); }
    Pinned(const Pinned &) = delete;
    Pinned &operator=(const Pinned &) = delete;
    bool ok() const { return pinned_; }

private:
    GROUP_AFFINITY previous_{};
    bool pinned_ = false;
};

// Group, package and core of every logical processor, by the OS's numbering
// of each: cores and packages are numbered in the order the OS lists them.
std::map<Place, Placement> os_placement() {
    std::map<Place, Placement> placement;
    DWORD size = 0;
    // The first call, with no buffer, only asks for the size needed; a size of 0 leaves nothing to
    // read.
    GetLogicalProcessorInformationEx(RelationAll, nullptr, &size);
    if (size == 0) return placement;
    std::vector<unsigned char> buffer(size);
    auto *first = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX *>(buffer.data());
    if (!GetLogicalProcessorInformationEx(RelationAll, first, &size)) return placement;

    unsigned cores = 0, packages = 0;
    // Entries differ in length, so each is reached by adding the previous entry's Size; a zero
    // Size stops the walk instead of looping forever.
    for (DWORD offset = 0; offset < size;) {
        const auto *entry = reinterpret_cast<const SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX *>(buffer.data() + offset);
        if (entry->Size == 0) break;
        const bool core = entry->Relationship == RelationProcessorCore;
        const bool package = entry->Relationship == RelationProcessorPackage;
        if (core || package) {
            // Cores and packages keep separate counters, so the third core entry gets core 2
            // whatever package entries come between.
            const unsigned index = core ? cores++ : packages++;
            for (WORD g = 0; g < entry->Processor.GroupCount; ++g) {
                const GROUP_AFFINITY &mask = entry->Processor.GroupMask[g];
                for (BYTE bit = 0; bit < sizeof(KAFFINITY) * 8; ++bit) {
                    if (!(mask.Mask >> bit & 1)) continue;
                    // A processor's core and package entries write into the same map element, each
                    // filling its own field.
                    auto &p = placement[{mask.Group, bit}];
                    p.group = mask.Group;
                    (core ? p.core : p.package) = index;
                }
            }
        }
        offset += entry->Size;
    }
    return placement;
}

std::vector<Place> active_processors() {
    std::vector<Place> places;
    const WORD groups = GetActiveProcessorGroupCount();
    for (WORD g = 0; g < groups; ++g) {
        const DWORD count = GetActiveProcessorCount(g);
        // The cap keeps each number within a group mask's bits and a BYTE.
        for (DWORD n = 0; n < count && n < sizeof(KAFFINITY) * 8; ++n) places.push_back({g, static_cast<BYTE>(n)});
    }
    return places;
}

Machine read(const std::vector<std::pair<unsigned, Place>> &processors, CPUPROBE_CPUID_FN cpuid) {
    const LiveCpuid live(cpuid);
    const auto placement = os_placement();
    Machine machine;
    for (const auto &[number, place] : processors) {
        LogicalProcessor processor;
        processor.number = number;
        const auto found = placement.find(place);
        if (found != placement.end()) processor.placement = found->second;
        // Scoped to one iteration, so the affinity is restored before the next processor.
        const Pinned pinned(place);
        if (pinned.ok()) processor.cpuid = record_processor(live);
        machine.processors.push_back(std::move(processor));
    }
    return machine;
}

}  // namespace

Machine read_every_processor(CPUPROBE_CPUID_FN cpuid) {
    std::vector<std::pair<unsigned, Place>> processors;
    unsigned number = 0;
    // Numbers run across groups: with two groups of 4, group 1's processor 0 gets number 4.
    for (const Place &place : active_processors()) processors.push_back({number++, place});
    return read(processors, cpuid);
}

Machine read_this_processor(CPUPROBE_CPUID_FN cpuid) {
    PROCESSOR_NUMBER now{};
    GetCurrentProcessorNumberEx(&now);
    unsigned number = 0;
    for (const Place &place : active_processors()) {
        // If the current place is not found, number ends equal to the count of active processors.
        if (place == Place{now.Group, now.Number}) break;
        ++number;
    }
    Machine machine = read({{number, {now.Group, now.Number}}}, cpuid);
    for (LogicalProcessor &p : machine.processors) p.placement.reset();
    return machine;
}

}  // namespace cpuprobe::live
