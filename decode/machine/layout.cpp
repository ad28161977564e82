/*
 * Works out the machine's counts and placement from the best basis the source offers, and which
 * read processor answers for each listed one. machine_layout tries the operating system's
 * placement first, then the APIC IDs of a dump read in full, then the first read processor's own
 * topology leaves. Only that last fallback can carry a warning, built from the count of processors
 * read or by repeated_ids. speakers takes the placement machine_layout chose together with the
 * same listed vector, so both must keep the same order and length.
 */
#include "decode/machine/layout.h"

#include <cstdio>
#include <map>

namespace cpuprobe::decode {
namespace {

// Leaf 1 EBX[31:24] holds the initial APIC ID from Intel's Pentium 4 and Core
// Duo (family 6 model 0Eh) on, and from AMD's K8 (application note 485;
// AMD's CPUID specification); before, it is reserved and reads 0 on every
// processor of the machine.
bool predates_apic_ids(const Identity &id) {
    // An unknown signature never counts as predating, so repeating IDs are then reported as
    // repeats rather than as absent.
    if (!id.signature_known) return false;
    const unsigned family = id.signature.family, model = id.signature.model;
    if (amd_like(id.vendor)) return family < 0xF;
    if (id.vendor == Vendor::intel) return family < 6 || (family == 6 && model < 0xE);
    return false;
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

// "processors 32-55", "processors 2 and 5", "processor 7", "3 processors from 4 to 9".
std::string processors_text(const std::vector<unsigned> &numbers) {
    // Callers pass a non-empty list in listed order, and a run with no gap prints as a range:
    // {4,5,6} gives 6-4+1 = 3, equal to the size, so "processors 4-6", while {4,6,9} gives "3
    // processors from 4 to 9".
    const unsigned first = numbers.front(), last = numbers.back();
    if (numbers.size() == 1) return "processor " + std::to_string(first);
    if (numbers.size() == 2) return "processors " + std::to_string(first) + " and " + std::to_string(last);
    if (last - first + 1 == numbers.size()) return "processors " + std::to_string(first) + "-" + std::to_string(last);
    return std::to_string(numbers.size()) + " processors from " + std::to_string(first) + " to " + std::to_string(last);
}

// What the counts fell back to (processor_counts).
std::string fallback(const MachineCounts &counts) {
    if (!counts.basis) return "nothing is counted";
    if (*counts.basis == TopologyBasis::maximum) return "counts are the most the first processor's ID fields allow";
    return "counts are what the first processor declares";
}

// Why a dump whose processors were all read is not placed by its APIC IDs,
// where it is that they repeat; empty otherwise.
std::optional<std::string> repeated_ids(const std::vector<Listed> &listed,
                                        const std::vector<ProcessorReport> &reports) {
    std::map<uint32_t, std::size_t> first_with;  // APIC ID -> its first processor
    std::optional<std::pair<std::size_t, std::size_t>> same;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const auto &id = reports[i].topology.apic_id;
        if (!id) continue;
        const auto seen = first_with.emplace(*id, i);
        // Only the first repeated ID is kept, as the pair of its first holder and the later
        // processor that repeats it.
        if (!seen.second && !same) same = {seen.first->second, i};
    }
    if (!same) return std::nullopt;
    const Identity &first = reports[same->first].identity;
    // The whole machine is judged on that first holder's identity alone.
    if (predates_apic_ids(first)) {
        return std::to_string(listed.size()) +
               " processors, none with an APIC ID (leaf 1 EBX[31:24] names one from the Pentium 4 and the "
               "Athlon 64 on): packages are not counted";
    }
    // Whole sections repeated: the first processor repeated, and its repeats.
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // The first processor marked as a repeat names the original; later ones with the same
        // original join its list, and repeats of any other original go unreported.
        if (!listed[i].repeats) continue;
        const std::size_t original = *listed[i].repeats;
        std::vector<unsigned> numbers;
        for (std::size_t j = i; j < listed.size(); ++j) {
            if (listed[j].repeats == original) numbers.push_back(listed[j].number);
        }
        const auto &id = reports[original].topology.apic_id;
        return processors_text(numbers) + " repeat processor " + std::to_string(listed[original].number) +
               "'s answers, APIC ID " + (id ? hex(*id) : std::string("?")) +
               " included: the tool that wrote the dump did not run there";
    }
    // No section repeats, so only the first pair found is named.
    return "processors " + std::to_string(listed[same->first].number) + " and " +
           std::to_string(listed[same->second].number) + " give the same APIC ID " +
           hex(*reports[same->first].topology.apic_id);
}

}  // namespace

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
        // Checking the APIC IDs needs every processor's topology, so a single unread processor
        // leaves this false.
        layout.apic_ids_usable = all_read && apic_ids_follow(topologies, *layout.placement);
        return layout;
    }
    if (all_read) {
        if (const auto apic = apic_placement(topologies, numbers)) {
            layout.counts = count_packages(apic->placement, TopologyBasis::apic_ids);
            // The counts keep packages and processors either way; unknown cores withhold the
            // placement and clear the core count.
            if (apic->cores_known) {
                layout.placement = apic->placement;
                layout.apic_ids_usable = true;
            } else {
                layout.counts.cores.reset();
            }
            return layout;
        }
    }
    // Reached when the OS placed only some processors and the dump is incomplete or its APIC IDs
    // give no placement.
    layout.counts = processor_counts(reports[first_read].topology);
    if (!all_read) {
        std::size_t read = 0;
        for (const Listed &l : listed) read += l.cpu != nullptr;
        layout.warning = "the dump holds " + std::to_string(read) + " of the " + std::to_string(listed.size()) +
                         " processors its machine listed: " + fallback(layout.counts);
    } else if (listed.size() > 1) {
        // A lone processor gets no warning here, even when apic_placement failed.
        if (const auto why = repeated_ids(listed, reports)) layout.warning = *why + "; " + fallback(layout.counts);
    }
    return layout;
}

std::vector<std::optional<std::size_t>> speakers(const std::vector<Listed> &listed,
                                                 const std::optional<Placements> &placement, bool hybrid) {
    std::vector<std::optional<std::size_t>> speaker(listed.size());
    std::optional<std::size_t> any;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (!listed[i].cpu) continue;
        // A read processor always speaks for itself, and any keeps the first read one as the last
        // resort.
        speaker[i] = i;
        if (!any) any = i;
    }
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // Without a placement, unread processors stay empty, even on a part whose cores are alike.
        if (speaker[i] || !placement) continue;
        const Placement &p = (*placement)[i];
        std::optional<std::size_t> same_package;
        // The loop ends at the first read processor on the same core, while same_package keeps the
        // first read one in the package met before it.
        for (std::size_t j = 0; j < listed.size() && !speaker[i]; ++j) {
            if (!listed[j].cpu || (*placement)[j].package != p.package) continue;
            if ((*placement)[j].core == p.core) speaker[i] = j;
            if (!same_package) same_package = j;
        }
        // A hybrid part leaves the entry empty rather than borrow another core's processor.
        if (!speaker[i] && !hybrid) speaker[i] = same_package ? same_package : any;
    }
    return speaker;
}

}  // namespace cpuprobe::decode
