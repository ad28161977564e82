// The machine as nested boxes, ready to draw: packages, dies, each cache copy
// around exactly the processors that share it, cores, and the logical
// processors, built from the per-processor map (CpuInfo::processors) alone.
// On a large machine, runs of identical parts are kept once with their count,
// so that the picture stays readable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/cpu_info.h"

namespace cpuprobe::report {

struct PictureBox {
    enum class Kind { machine, package, die, group, processor };
    Kind kind = Kind::machine;
    // "Package 0", "Die 1", "Core 3", "#5": the part's own name, and its kind
    // alone ("Package"); both empty for a box that is only caches. Folded:
    // "Package x 2".
    std::string title, name;
    // The caches whose copies this box is, in order L3 to L1 ("L2 2 MiB"), and
    // every (cache index, copy) it stands for: with `repeat` above 1, the
    // copies of the repeats too.
    std::vector<std::string> cache_labels;
    std::vector<std::pair<std::size_t, unsigned>> caches;
    bool core = false;                     // the box is a core
    std::optional<std::size_t> core_type;  // a core of a hybrid part: its index in CpuInfo::core_types
    std::optional<uint32_t> apic_id;       // a processor's
    // A processor: the numbers of the processors it stands for, its own first.
    std::vector<unsigned> numbers;
    unsigned repeat = 1;  // drawn once for this many identical parts side by side
    std::vector<PictureBox> children;
};

// The processors drawn before runs of identical parts are folded: more, and
// the largest repeated parts are drawn once with "x N", outermost first.
constexpr std::size_t kMostProcessorsDrawn = 32;

PictureBox machine_picture(const CpuInfo &info, std::size_t most_drawn = kMostProcessorsDrawn);

// The processors a picture draws: its processor boxes.
std::size_t processors_drawn(const PictureBox &box);

}  // namespace cpuprobe::report
