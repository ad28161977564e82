/*
 * Wraps a CpuidSource so that decoders see only the leaves the processor reports. The constructor
 * reads leaf 0, leaf 1 and the first leaf of each range the vendor allows, and from them fixes
 * every range's reported and readable maximum. query then checks a leaf against those limits
 * before asking for it. Every answer passes through ask, which caches it by (leaf, subleaf), so
 * repeated queries reach the source once and recorded can replay exactly what was read.
 */
#include "model/cpuid_view.h"

#include <algorithm>

#include "model/bits.h"
#include "model/vendor.h"

namespace cpuprobe {
namespace {

constexpr unsigned kHypervisorBit = 31;  // leaf 1 ECX: a hypervisor answers the 0x40000000 leaves

// A range's maximum is valid only when it names a leaf of that range: older
// processors answer 0x80000000 with leftovers of the highest basic leaf.
bool names_a_leaf_of(uint32_t reported, uint32_t first) { return (reported & 0xFFFF0000u) == first; }

// Caps a range at kMaxLeavesPerRange leaves: a hypervisor reporting 0x40001000 is read only up to
// 0x400000FF, while a basic maximum of 0x20 stays 0x20.
uint32_t bounded(uint32_t reported, uint32_t first) { return std::min(reported, first + (kMaxLeavesPerRange - 1)); }

}  // namespace

CpuidView::CpuidView(const CpuidSource &source) : source_(source) {
    const Registers leaf0 = ask(0, 0);
    basic_ = {leaf0.eax, bounded(leaf0.eax, 0), true};

    // The vendor decides whether the Centaur and Transmeta ranges exist;
    // other processors answer 0xC0000000 and 0x80860000 with junk.
    vendor_id_ = cpuprobe::vendor_id(leaf0);
    vendor_ = vendor_of(vendor_id_);

    // With a maximum leaf of 0, leaf 1 is not asked, and its zeros leave the hypervisor bit clear.
    const Registers leaf1 = basic_.reported >= 1 ? ask(1, 0) : Registers{};
    if (defines_hypervisor_bit(vendor_, leaf1.eax) && bit(leaf1.ecx, kHypervisorBit)) {
        const uint32_t reported = ask(0x40000000u, 0).eax;
        hypervisor_.present = true;
        // A set bit whose leaf reports a maximum outside the range still marks the range present,
        // with only its first leaf readable.
        hypervisor_.reported = names_a_leaf_of(reported, 0x40000000u) ? reported : 0x40000000u;
        hypervisor_.readable = bounded(hypervisor_.reported, 0x40000000u);
    }
    const uint32_t extended = ask(0x80000000u, 0).eax;
    if (names_a_leaf_of(extended, 0x80000000u)) extended_ = {extended, bounded(extended, 0x80000000u), true};
    if (transmeta_vendor(vendor_id_)) {
        const uint32_t transmeta = ask(0x80860000u, 0).eax;
        if (names_a_leaf_of(transmeta, 0x80860000u)) {
            transmeta_ = {transmeta, bounded(transmeta, 0x80860000u), true};
        }
    }
    if (centaur_designed(vendor_)) {
        const uint32_t centaur = ask(0xC0000000u, 0).eax;
        if (names_a_leaf_of(centaur, 0xC0000000u)) centaur_ = {centaur, bounded(centaur, 0xC0000000u), true};
    }
}

Registers CpuidView::ask(uint32_t leaf, uint32_t subleaf) const {
    const auto key = std::make_pair(leaf, subleaf);
    auto found = answers_.find(key);
    if (found == answers_.end()) found = answers_.emplace(key, source_.query(leaf, subleaf)).first;
    return found->second;
}

const CpuidView::RangeLimits &CpuidView::range_of(uint32_t leaf, bool &known) const {
    known = true;
    switch (leaf & 0xFFFF0000u) {
        case 0x00000000u: return basic_;
        case 0x40000000u: return hypervisor_;
        case 0x80000000u: return extended_;
        case 0x80860000u: return transmeta_;
        case 0xC0000000u: return centaur_;
        default: known = false; return basic_;
    }
}

Registers CpuidView::query(uint32_t leaf, uint32_t subleaf) const {
    bool known = false;
    const RangeLimits &range = range_of(leaf, known);
    if (!known) return {};
    const uint32_t first = leaf & 0xFFFF0000u;
    // The first leaf of every known range is asked even when the range is absent, because a walk
    // lists it as the evidence of that absence.
    if (leaf == first && subleaf == 0) return ask(leaf, 0);
    // Leaves past the bounded maximum, or in an absent range, read as zeros without reaching the
    // source.
    if (!range.present || leaf > range.readable) return {};
    return ask(leaf, subleaf);
}

uint32_t CpuidView::reported_max(LeafRange range) const {
    bool known = false;
    const RangeLimits &r = range_of(static_cast<uint32_t>(range), known);
    return r.present ? r.reported : 0;
}

uint32_t CpuidView::readable_max(LeafRange range) const {
    bool known = false;
    const RangeLimits &r = range_of(static_cast<uint32_t>(range), known);
    return r.present ? r.readable : 0;
}

RecordedCpuid CpuidView::recorded() const {
    RecordedCpuid out;
    // The map keeps its keys ordered, so the snapshot runs by leaf and then subleaf, and it
    // includes the constructor's probes.
    for (const auto &[key, registers] : answers_) out.set(key.first, key.second, registers);
    return out;
}

}  // namespace cpuprobe
