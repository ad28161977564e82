// The phrases the text report and the picture share, so that both name a
// cache, a size, a basis and a run of numbers the same way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/cache.h"
#include "model/topology_basis.h"

namespace cpuprobe::report {

// "48 KiB", "2 MiB": whole MiB where the size is a multiple of one.
std::string size_text(uint64_t bytes);

// "L1d 48 KiB", "L1i 32 KiB", "L2 2 MiB": level, type letter, one copy's size.
std::string cache_name(const Cache &cache);

// How a count was found, as a phrase after it: "as the operating system places them".
const char *basis_phrase(TopologyBasis basis);

// Sorted numbers with runs of three or more written as ranges: "0, 1, 3-7".
std::vector<std::string> number_ranges(std::vector<unsigned> numbers);

}  // namespace cpuprobe::report
