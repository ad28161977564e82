// CPUID answers held in memory: one logical processor of a dump, or a live
// processor's answers once read. What it lacks reads as zeros, which is what
// processors answer for subleaves they do not define.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "model/registers.h"

namespace cpuprobe {

class RecordedCpuid final : public CpuidSource {
public:
    using Key = std::pair<uint32_t, uint32_t>;  // leaf, subleaf

    Registers query(uint32_t leaf, uint32_t subleaf) const override;
    bool holds(uint32_t leaf) const override;
    bool holds(uint32_t leaf, uint32_t subleaf) const override { return has(leaf, subleaf); }
    void set(uint32_t leaf, uint32_t subleaf, const Registers &r) { answers_[{leaf, subleaf}] = r; }
    bool has(uint32_t leaf, uint32_t subleaf) const { return answers_.count({leaf, subleaf}) != 0; }
    const std::map<Key, Registers> &answers() const { return answers_; }
    bool empty() const { return answers_.empty(); }

private:
    std::map<Key, Registers> answers_;
};

}  // namespace cpuprobe
