#include "cpuid_dump.h"

#include <cstdio>

#include "cpu_decode.h"

namespace cpureport {
namespace {

// Bounds against a processor (or hypervisor) that reports nonsense maxima.
constexpr uint32_t kMaxLeavesPerRange = 0x100;
constexpr uint32_t kMaxSubleaves = 64;

bool level_type_is_zero(const Registers &r) { return ((r.ecx >> 8) & 0xFF) == 0; }
bool cache_type_is_zero(const Registers &r) { return (r.eax & 0x1F) == 0; }

class Dumper {
public:
    explicit Dumper(const CpuidSource &cpu) : cpu_(cpu) {}

    Registers add(uint32_t leaf, uint32_t subleaf) {
        const Registers r = cpu_.query(leaf, subleaf);
        entries_.push_back({leaf, subleaf, r});
        return r;
    }

    // Subleaves 0, 1, ... until `last(registers)` says the list has ended;
    // the ending subleaf is not listed (it describes nothing).
    template <typename Last>
    void until(uint32_t leaf, Last last) {
        for (uint32_t sub = 0; sub < kMaxSubleaves; ++sub) {
            const Registers r = cpu_.query(leaf, sub);
            if (sub > 0 && last(r)) break;
            entries_.push_back({leaf, sub, r});
            if (sub == 0 && last(r)) break;
        }
    }

    // Subleaves 0..n where n is what subleaf 0 reports in EAX.
    void counted(uint32_t leaf) {
        const uint32_t count = add(leaf, 0).eax;
        for (uint32_t sub = 1; sub <= count && sub < kMaxSubleaves; ++sub) add(leaf, sub);
    }

    void xsave_components() {
        const Registers main = add(0xD, 0);
        const Registers extra = add(0xD, 1);
        const uint64_t components = (uint64_t(main.edx) << 32 | main.eax) | (uint64_t(extra.edx) << 32 | extra.ecx);
        for (uint32_t sub = 2; sub < 64; ++sub) {
            if (components >> sub & 1) add(0xD, sub);
        }
    }

    void leaf(uint32_t leaf) {
        switch (leaf) {
            case 0x4:
            case 0x8000001D:
                until(leaf, cache_type_is_zero);
                break;
            case 0xB:
            case 0x1F:
            case 0x80000026:
                until(leaf, level_type_is_zero);
                break;
            case 0x7:
            case 0x14:
            case 0x17:
            case 0x18:
            case 0x1D:
            case 0x20:
                counted(leaf);
                break;
            case 0xD:
                xsave_components();
                break;
            case 0xF:
            case 0x10:
            case 0x80000020:
                for (uint32_t sub = 0; sub < 4; ++sub) add(leaf, sub);
                break;
            default:
                add(leaf, 0);
        }
    }

    void range(uint32_t first) {
        // The range's first leaf is listed even when it reports no others.
        const uint32_t highest = cpu_.query(first, 0).eax;
        if (highest < first) {
            add(first, 0);
            return;
        }
        const uint32_t last = highest - first < kMaxLeavesPerRange ? highest : first + kMaxLeavesPerRange - 1;
        for (uint32_t l = first; l <= last; ++l) leaf(l);
    }

    std::vector<DumpEntry> entries_;

private:
    const CpuidSource &cpu_;
};

}  // namespace

std::vector<DumpEntry> dump_cpuid(const CpuidSource &cpu) {
    Dumper dumper(cpu);
    dumper.range(0);
    if (has_hypervisor(cpu)) dumper.range(0x40000000);
    dumper.range(0x80000000);
    return dumper.entries_;
}

std::string format_dump_line(const DumpEntry &e) {
    char line[80];
    std::snprintf(line, sizeof(line), "CPUID %08x.%x: %08x %08x %08x %08x", e.leaf, e.subleaf, e.registers.eax,
                  e.registers.ebx, e.registers.ecx, e.registers.edx);
    return line;
}

}  // namespace cpureport
