// The one way decoders read a processor: each (leaf, subleaf) is asked of the
// source at most once (every CPUID is a VM exit under a hypervisor), and a
// leaf outside the ranges the processor reports reads as zeros (processors
// answer such leaves with another leaf's data, not with zeros).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "model/recorded_cpuid.h"
#include "model/registers.h"
#include "model/vendor.h"

namespace cpuprobe {

// The leaf ranges CPUID defines, by their first leaf.
enum class LeafRange : uint32_t {
    basic = 0x00000000,
    hypervisor = 0x40000000,
    extended = 0x80000000,
    transmeta = 0x80860000,
    centaur = 0xC0000000,
};

// No processor defines more than a few dozen leaves in a range; a maximum
// beyond this many is a broken hypervisor's, not a reason to read forever.
constexpr uint32_t kMaxLeavesPerRange = 0x100;

class CpuidView final : public CpuidSource {
public:
    explicit CpuidView(const CpuidSource &source);
    CpuidView(const CpuidView &) = delete;
    CpuidView &operator=(const CpuidView &) = delete;

    // The processor's answer, or zeros when `leaf` lies beyond its range's
    // maximum. A range's first leaf is always answered as the processor gave it.
    Registers query(uint32_t leaf, uint32_t subleaf = 0) const override;
    bool holds(uint32_t leaf) const override { return source_.holds(leaf); }
    bool holds(uint32_t leaf, uint32_t subleaf) const override { return source_.holds(leaf, subleaf); }

    // The highest leaf of a range as the processor reports it (0 when the
    // range is absent), and the highest one the view will read.
    uint32_t reported_max(LeafRange range) const;
    uint32_t readable_max(LeafRange range) const;
    bool present(LeafRange range) const { return reported_max(range) != 0 || range == LeafRange::basic; }

    uint32_t max_leaf() const { return reported_max(LeafRange::basic); }
    // Leaf 0's vendor text, read once: which ranges exist depends on it.
    const std::string &vendor_id() const { return vendor_id_; }
    Vendor vendor() const { return vendor_; }
    uint32_t max_extended_leaf() const { return reported_max(LeafRange::extended); }

    // Every answer read from the source so far: a snapshot of this processor.
    RecordedCpuid recorded() const;

private:
    struct RangeLimits {
        uint32_t reported = 0;  // as the processor says; 0 when absent
        uint32_t readable = 0;  // bounded; meaningful only when present
        bool present = false;
    };
    const RangeLimits &range_of(uint32_t leaf, bool &known) const;
    Registers ask(uint32_t leaf, uint32_t subleaf) const;

    const CpuidSource &source_;
    mutable std::map<RecordedCpuid::Key, Registers> answers_;
    std::string vendor_id_;
    Vendor vendor_ = Vendor::other;
    RangeLimits basic_, hypervisor_, extended_, transmeta_, centaur_;
};

}  // namespace cpuprobe
