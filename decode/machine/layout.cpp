#include "decode/machine/layout.h"

namespace cpuprobe::decode {

Layout machine_layout(const std::vector<Listed> &listed, const std::vector<ProcessorReport> &reports,
                      std::size_t first_read) {
    bool all_read = true;
    Placements os;
    Topologies topologies;
    std::vector<unsigned> numbers;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        all_read = all_read && listed[i].cpu != nullptr;
        if (listed[i].placement) os.push_back(*listed[i].placement);
        topologies.push_back(&reports[i].topology);
        numbers.push_back(listed[i].number);
    }

    Layout layout;
    if (os.size() == listed.size()) {
        layout.placement = renumber_placement(os, listed.size());
        layout.counts = count_packages(*layout.placement, TopologyBasis::os);
        layout.apic_ids_usable = all_read && apic_ids_follow(topologies, *layout.placement);
        return layout;
    }
    if (all_read) {
        if (const auto apic = apic_placement(topologies, numbers)) {
            layout.counts = count_packages(apic->placement, TopologyBasis::apic_ids);
            if (apic->cores_known) {
                layout.placement = apic->placement;
                layout.apic_ids_usable = true;
            } else {
                layout.counts.cores.reset();
            }
            return layout;
        }
    }
    layout.counts = processor_counts(reports[first_read].topology);
    return layout;
}

std::vector<std::optional<std::size_t>> speakers(const std::vector<Listed> &listed,
                                                 const std::optional<Placements> &placement, bool hybrid) {
    std::vector<std::optional<std::size_t>> speaker(listed.size());
    std::optional<std::size_t> any;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (!listed[i].cpu) continue;
        speaker[i] = i;
        if (!any) any = i;
    }
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (speaker[i] || !placement) continue;
        const Placement &p = (*placement)[i];
        std::optional<std::size_t> same_package;
        for (std::size_t j = 0; j < listed.size() && !speaker[i]; ++j) {
            if (!listed[j].cpu || (*placement)[j].package != p.package) continue;
            if ((*placement)[j].core == p.core) speaker[i] = j;
            if (!same_package) same_package = j;
        }
        if (!speaker[i] && !hybrid) speaker[i] = same_package ? same_package : any;
    }
    return speaker;
}

}  // namespace cpuprobe::decode
