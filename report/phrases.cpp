/*
 * Formats the phrases both reports share: byte sizes, cache names, the basis of a topology count,
 * and runs of processor numbers.
 */
#include "report/phrases.h"

#include <algorithm>

namespace cpuprobe::report {

std::string size_text(uint64_t bytes) {
    // A size that is not a whole MiB falls to KiB by integer division, so 1536 bytes reads "1
    // KiB"; 0 bytes is a multiple and reads "0 MiB".
    if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
    return std::to_string(bytes / 1024) + " KiB";
}

std::string cache_name(const Cache &c) {
    const char *kind = c.type == CacheType::data ? "d" : c.type == CacheType::instruction ? "i" : "";
    return "L" + std::to_string(c.level) + kind + " " + size_text(c.size_bytes);
}

const char *basis_phrase(TopologyBasis basis) {
    switch (basis) {
        case TopologyBasis::os: return "as the operating system places them";
        case TopologyBasis::apic_ids: return "by the APIC IDs in the dump";
        case TopologyBasis::declared: return "as the processor declares";
        // maximum leaves the switch for the final return, which also answers any value outside the
        // enum.
        case TopologyBasis::maximum: break;
    }
    return "the most the processor's ID fields allow";
}

std::vector<std::string> number_ranges(std::vector<unsigned> numbers) {
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::string> items;
    for (size_t i = 0; i < numbers.size();) {
        size_t end = i;
        while (end + 1 < numbers.size() && numbers[end + 1] == numbers[end] + 1) ++end;
        // Runs of three or more become a range and shorter runs stay single: {7,0,1,3,4,5,6}
        // sorts, then gives "0", "1", "3-7". A repeated number breaks a run, so {2,2,3} gives "2",
        // "2", "3".
        if (end - i >= 2) {
            items.push_back(std::to_string(numbers[i]) + "-" + std::to_string(numbers[end]));
        } else {
            for (size_t k = i; k <= end; ++k) items.push_back(std::to_string(numbers[k]));
        }
        i = end + 1;
    }
    return items;
}

}  // namespace cpuprobe::report
