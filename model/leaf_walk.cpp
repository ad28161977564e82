#include "model/leaf_walk.h"

#include <utility>

#include "model/bits.h"

namespace cpuprobe {
namespace {

// Leaf 0x12, EAX[3:0] of subleaves 2 and up: the EPC section's type; 0 ends the list.
constexpr uint32_t sgx_section_type(const Registers &r) { return bits(r.eax, 3, 0); }
// Leaf 0x1B, EAX[11:0]: the PCONFIG target's type; 0 ends the list.
constexpr uint32_t pconfig_type(const Registers &r) { return bits(r.eax, 11, 0); }
// Leaf 0x12 lists its EPC sections from this subleaf on.
constexpr uint32_t kFirstEpcSection = 2;
// Leaf 0xD describes the state components from this subleaf on; 0 and 1 are the summaries.
constexpr uint32_t kFirstXsaveComponent = 2;

bool ends_list(SubleafRule rule, const Registers &r) {
    switch (rule) {
        case SubleafRule::until_cache_type: return cache_type_field(r.eax) == 0;
        case SubleafRule::until_level_type: return level_type_field(r.ecx) == 0;
        case SubleafRule::sgx: return sgx_section_type(r) == 0;
        case SubleafRule::until_pconfig_type: return pconfig_type(r) == 0;
        default: return true;
    }
}

// Reads every leaf and subleaf a processor defines, and lists them in
// `answers` unless that is null (recording needs only the reads).
class Walk {
public:
    Walk(const CpuidView &cpu, std::vector<LeafAnswer> *answers) : cpu_(cpu), answers_(answers) {}

    Registers list(uint32_t leaf, uint32_t subleaf) {
        const Registers r = cpu_.query(leaf, subleaf);
        if (answers_) answers_->push_back({leaf, subleaf, r});
        return r;
    }

    // Subleaves from `first` on until one ends the list; the ending
    // subleaf is read but not listed (it describes nothing), except when it
    // is subleaf 0, which always is.
    void until(uint32_t leaf, uint32_t first, SubleafRule rule) {
        for (uint32_t sub = first; sub < kMaxSubleaves; ++sub) {
            const Registers r = cpu_.query(leaf, sub);
            if (sub > 0 && ends_list(rule, r)) break;
            if (answers_) answers_->push_back({leaf, sub, r});
            if (sub == 0 && ends_list(rule, r)) break;
        }
    }

    // Every subleaf n from 1 on that the mask has bit n set for.
    void listed_by(uint32_t leaf, uint64_t mask) {
        for (uint32_t sub = 1; sub < kMaxSubleaves; ++sub) {
            if (mask >> sub & 1) list(leaf, sub);
        }
    }

    void leaf_with_subleaves(uint32_t leaf) {
        const SubleafRule rule = subleaf_rule(leaf);
        switch (rule) {
            case SubleafRule::until_cache_type:
            case SubleafRule::until_level_type:
            case SubleafRule::until_pconfig_type: until(leaf, 0, rule); break;
            case SubleafRule::sgx:
                list(leaf, 0);
                list(leaf, 1);
                until(leaf, kFirstEpcSection, rule);
                break;
            case SubleafRule::counted: {
                const uint32_t count = list(leaf, 0).eax;
                for (uint32_t sub = 1; sub <= count && sub < kMaxSubleaves; ++sub) list(leaf, sub);
                break;
            }
            case SubleafRule::bitmap: listed_by(leaf, subleaf_bitmap(leaf, list(leaf, 0))); break;
            case SubleafRule::xsave: {
                const Registers main = list(leaf, 0);
                const Registers extra = list(leaf, 1);
                listed_by(leaf, xsave_components(main, extra));
                break;
            }
            case SubleafRule::none:
            case SubleafRule::undocumented: list(leaf, 0); break;
        }
    }

    // The range's first leaf is listed even when it reports no others: it is
    // the evidence that the range is absent.
    void range(LeafRange which) {
        const uint32_t first = static_cast<uint32_t>(which);
        if (!cpu_.present(which)) {
            list(first, 0);
            return;
        }
        for (uint32_t l = first; l <= cpu_.readable_max(which); ++l) leaf_with_subleaves(l);
    }

    // Every range the processor has.
    void all() {
        range(LeafRange::basic);
        if (cpu_.present(LeafRange::hypervisor)) range(LeafRange::hypervisor);
        range(LeafRange::extended);
        if (cpu_.present(LeafRange::transmeta)) range(LeafRange::transmeta);
        if (cpu_.present(LeafRange::centaur)) range(LeafRange::centaur);
    }

private:
    const CpuidView &cpu_;
    std::vector<LeafAnswer> *answers_;
};

}  // namespace

SubleafRule subleaf_rule(uint32_t leaf) {
    switch (leaf) {
        case 0x4:
        case 0x8000001D: return SubleafRule::until_cache_type;
        case 0xB:
        case 0x1F:
        case 0x80000026: return SubleafRule::until_level_type;
        case 0x12: return SubleafRule::sgx;
        case 0x1B: return SubleafRule::until_pconfig_type;
        case 0x7:
        case 0x14:
        case 0x17:
        case 0x18:
        case 0x1D:
        case 0x1E:
        case 0x20:
        case 0x24: return SubleafRule::counted;
        case 0xF:
        case 0x10:
        case 0x23:
        case 0x80000020: return SubleafRule::bitmap;
        case 0xD: return SubleafRule::xsave;
        // Basic leaves documented with one answer: identity, features,
        // descriptors, serial number, MONITOR, power, DCA, performance
        // monitoring, clocks, Key Locker, hybrid type, LBR, TDX.
        case 0x0:
        case 0x1:
        case 0x2:
        case 0x3:
        case 0x5:
        case 0x6:
        case 0x9:
        case 0xA:
        case 0x15:
        case 0x16:
        case 0x19:
        case 0x1A:
        case 0x1C:
        case 0x21: return SubleafRule::none;
        default: break;
    }
    // The extended leaves AMD and Intel document, other than those above,
    // have one answer each, up to AMD's 0x80000022 (performance monitoring).
    if (leaf >= 0x80000000u && leaf <= 0x80000022u) return SubleafRule::none;
    return SubleafRule::undocumented;
}

uint32_t subleaf_bitmap(uint32_t leaf, const Registers &subleaf0) {
    switch (leaf) {
        case 0xF: return subleaf0.edx & ~1u;         // resource types monitored: bit 1 L3
        case 0x10: return subleaf0.ebx & ~1u;        // resources allocated: 1 L3, 2 L2, 3 memory bandwidth
        case 0x23: return subleaf0.eax & ~1u;        // valid subleaves: 1 counters, 2 reload, 3 events
        case 0x80000020: return subleaf0.ebx & ~1u;  // QoS extensions: 1 MBA, 2 SMBA, 3 BMEC, 5 ABMC
        default: return 0;
    }
}

uint64_t xsave_components(const Registers &subleaf0, const Registers &subleaf1) {
    const uint64_t xcr0 = uint64_t(subleaf0.edx) << 32 | subleaf0.eax;
    const uint64_t xss = uint64_t(subleaf1.edx) << 32 | subleaf1.ecx;
    return (xcr0 | xss) & ~uint64_t{(1u << kFirstXsaveComponent) - 1};
}

std::vector<LeafAnswer> walk_leaves(const CpuidView &cpu) {
    std::vector<LeafAnswer> answers;
    Walk(cpu, &answers).all();
    return answers;
}

RecordedCpuid record_processor(const CpuidSource &cpu) {
    const CpuidView view(cpu);
    Walk(view, nullptr).all();
    return view.recorded();
}

}  // namespace cpuprobe
