#include "cpuid/leaf_walk.h"

#include <utility>

#include "cpuid/bits.h"

namespace cpuprobe::decode {
namespace {

// Subleaf lists end where a processor says so; this bounds a broken one.
constexpr uint32_t kMaxSubleaves = 64;

bool level_type_is_zero(const Registers &r) { return level_type_field(r.ecx) == 0; }
bool cache_type_is_zero(const Registers &r) { return cache_type_field(r.eax) == 0; }

class Walk {
public:
    explicit Walk(const CpuidView &cpu) : cpu_(cpu) {}

    Registers list(uint32_t leaf, uint32_t subleaf) {
        const Registers r = cpu_.query(leaf, subleaf);
        answers_.push_back({leaf, subleaf, r});
        return r;
    }

    // Subleaves 0, 1, ... until `ends(registers)` says the list has ended;
    // the ending subleaf is not listed (it describes nothing).
    template <typename Ends>
    void until(uint32_t leaf, Ends ends) {
        for (uint32_t sub = 0; sub < kMaxSubleaves; ++sub) {
            const Registers r = cpu_.query(leaf, sub);
            if (sub > 0 && ends(r)) break;
            answers_.push_back({leaf, sub, r});
            if (sub == 0 && ends(r)) break;
        }
    }

    // Subleaves 0..n where n is what subleaf 0 reports in EAX.
    void counted(uint32_t leaf) {
        const uint32_t count = list(leaf, 0).eax;
        for (uint32_t sub = 1; sub <= count && sub < kMaxSubleaves; ++sub) list(leaf, sub);
    }

    void xsave_components() {
        const Registers main = list(0xD, 0);
        const Registers extra = list(0xD, 1);
        const uint64_t components = (uint64_t(main.edx) << 32 | main.eax) | (uint64_t(extra.edx) << 32 | extra.ecx);
        for (uint32_t sub = 2; sub < 64; ++sub) {
            if (components >> sub & 1) list(0xD, sub);
        }
    }

    // One leaf with every subleaf it defines.
    void leaf_with_subleaves(uint32_t leaf) {
        switch (leaf) {
            case 0x4:
            case 0x8000001D: until(leaf, cache_type_is_zero); break;
            case 0xB:
            case 0x1F:
            case 0x80000026: until(leaf, level_type_is_zero); break;
            case 0x7:
            case 0x14:
            case 0x17:
            case 0x18:
            case 0x1D:
            case 0x20: counted(leaf); break;
            case 0xD: xsave_components(); break;
            case 0xF:
            case 0x10:
            case 0x80000020:
                for (uint32_t sub = 0; sub < 4; ++sub) list(leaf, sub);
                break;
            default: list(leaf, 0);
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

    // What was listed, in order; the walk is over.
    std::vector<LeafAnswer> answers() && { return std::move(answers_); }

private:
    const CpuidView &cpu_;
    std::vector<LeafAnswer> answers_;
};

}  // namespace

std::vector<LeafAnswer> walk_leaves(const CpuidView &cpu) {
    Walk walk(cpu);
    walk.range(LeafRange::basic);
    if (cpu.present(LeafRange::hypervisor)) walk.range(LeafRange::hypervisor);
    walk.range(LeafRange::extended);
    if (cpu.present(LeafRange::transmeta)) walk.range(LeafRange::transmeta);
    if (cpu.present(LeafRange::centaur)) walk.range(LeafRange::centaur);
    return std::move(walk).answers();
}

RecordedCpuid record_processor(const CpuidSource &cpu) {
    const CpuidView view(cpu);
    walk_leaves(view);
    return view.recorded();
}

}  // namespace cpuprobe::decode
