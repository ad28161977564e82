// The rates a processor declares: the TSC's nominal rate from leaf 0x15 (with
// the crystal by model where the leaf leaves it out) or a hypervisor's leaf
// 0x40000010, and leaf 0x16's clocks; each only from a leaf that exists and
// that its vendor defines.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cpu_info_text.h"
#include "decode/decode.h"
#include "fixtures.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CpuInfo;

// Leaf 1 ECX bit 31. The decoder reads the hypervisor leaves only when this bit is set: the case
// with leaf 40000010h present but the bit clear expects no nominal rate.
constexpr uint32_t kHypervisorBit = 1u << 31;  // leaf 1 ECX

// Leaf 1 with EAX holding the processor signature, which picks the model whose crystal table
// applies. ECX carries only the hypervisor bit, and every other register is zero.
Answer signature(uint32_t eax, bool hypervisor = false) { return {1, 0, {eax, 0, hypervisor ? kHypervisorBit : 0, 0}}; }
// Leaf 40000000h, whose EAX is the hypervisor's highest leaf. With 40000001h there, leaf 40000010h
// lies past it and is ignored, even though it is recorded.
Answer hypervisor(uint32_t max_leaf) { return {0x40000000u, 0, {max_leaf, 0x4b4d564b, 0x564b4d56, 0x4d}}; }
// EAX is the ratio's denominator, EBX its numerator and ECX the crystal in Hz, so the nominal rate
// is ECX × EBX / EAX: 38,400,000 × 130 / 2 gives 2496 MHz. EAX 0 gives no ratio, and ECX 0 leaves
// the crystal to the model.
Answer leaf15(uint32_t eax, uint32_t ebx, uint32_t ecx) { return {0x15, 0, {eax, ebx, ecx, 0}}; }
// Base, maximum and bus clocks in MHz in EAX, EBX and ECX. Only the low bits count, as 0xABCD0000
// | 2600 still reads as 2600, and a field of 0 declares nothing.
Answer leaf16(uint32_t base, uint32_t max, uint32_t bus) { return {0x16, 0, {base, max, bus, 0}}; }
// EAX is the TSC's rate in kHz: 2096022 reads as 2096.022 MHz. A 0 here lets leaf 15h supply the
// rate instead.
Answer timing(uint32_t tsc_khz) { return {0x40000010u, 0, {tsc_khz, 1000000, 0, 0}}; }

// What one decode must declare. nominal_mhz and source are present or absent together, and each
// clock is absent unless leaf 16h counts for that vendor.
struct Expected {
    std::optional<double> nominal_mhz;
    const char *source;  // nullptr with no nominal rate
    std::optional<unsigned> base, max, bus;
};

// Compares every declared rate of one decode with the expectation; the trace prints the whole
// decode on failure.
void expect_rates(const CpuInfo &info, const Expected &e) {
    SCOPED_TRACE(describe(info));
    // ASSERT returns from this helper when presence differs, so the dereference below never
    // touches an empty optional.
    ASSERT_EQ(info.tsc_nominal_mhz.has_value(), e.nominal_mhz.has_value());
    if (e.nominal_mhz) {
        // The rate comes from a division, such as 38.4 MHz × 130 / 2, so it is compared within a
        // tolerance rather than exactly.
        EXPECT_NEAR(*info.tsc_nominal_mhz, *e.nominal_mhz, 1e-9);
    }
    // Both sides map an absent source to the same text, so "no source" on each side compares equal
    // instead of failing on a null pointer.
    EXPECT_EQ(info.tsc_nominal_source.value_or("(none)"), e.source ? e.source : "(none)");
    EXPECT_EQ(info.base_mhz, e.base);
    EXPECT_EQ(info.max_mhz, e.max);
    EXPECT_EQ(info.bus_mhz, e.bus);
}

// Each case is a synthetic processor decoded once. The cases vary one thing at a time: crystal,
// ratio, highest leaf, vendor, or the hypervisor's leaf and bit.
TEST(DeclaredRates, NominalRateAndClocksFromEachSourceOnlyWhereItCounts) {
    // Shorthand for a rate that must not be declared.
    const auto none = std::nullopt;
    // clang-format off
    const struct {
        const char *what;
        cpuprobe::RecordedCpuid cpu;
        Expected expected;
    } cases[] = {
        {"crystal given: 38.4 MHz x 130/2",
         processor({intel(0x20), signature(0x90672), leaf15(2, 130, 38400000), leaf16(2500, 4900, 100)}),
         {2496.0, "cpuid 15h", 2500, 4900, 100}},
        {"crystal 0 on Denverton (5Fh), which has no leaf 16h: 25 MHz",
         processor({intel(0x15), signature(0x506F1), leaf15(2, 176, 0), leaf16(2200, 2200, 100)}),
         {2200.0, "cpuid 15h + model crystal", none, none, none}},
        {"crystal 0 on Skylake (4Eh): 24 MHz by Intel's table, but Linux no longer trusts a model's crystal",
         processor({intel(0x16), signature(0x406E3), leaf15(2, 216, 0), leaf16(2600, 3100, 100)}),
         {none, nullptr, 2600, 3100, 100}},
        {"crystal 0 on Goldmont (5Ch)",
         processor({intel(0x18), signature(0x506C9), leaf15(3, 171, 0)}),
         {none, nullptr, none, none, none}},
        {"crystal 0 on Skylake-SP/Xeon W (55h): 25 or 24 MHz",
         processor({intel(0x16), signature(0x50654), leaf15(2, 176, 0), leaf16(2200, 3000, 100)}),
         {none, nullptr, 2200, 3000, 100}},
        {"crystal 0 on a model no table lists (A5h)",
         processor({intel(0x16), signature(0xA0655), leaf15(2, 250, 0), leaf16(3000, 4800, 100)}),
         {none, nullptr, 3000, 4800, 100}},
        {"no ratio: EAX 0",
         processor({intel(0x16), signature(0x90672), leaf15(0, 130, 38400000)}),
         {none, nullptr, none, none, none}},
        {"leaves past the highest basic leaf, answered as processors do with another leaf's data",
         processor({intel(0x0D), signature(0x106E5), leaf15(1, 1, 0x100), leaf16(1, 1, 0x100)}),
         {none, nullptr, none, none, none}},
        {"leaf 16h: reserved upper bits ignored, a zero field not declared",
         processor({intel(0x16), signature(0x406E3), leaf16(0xABCD0000u | 2600, 0, 100)}),
         {none, nullptr, 2600, none, 100}},
        {"AMD defines neither leaf",
         processor({amd(0x16), signature(0xB00F21), leaf15(2, 216, 24000000), leaf16(2600, 3100, 100)}),
         {none, nullptr, none, none, none}},
        {"Zhaoxin/Centaur: Linux reads them on Intel only, and Zhaoxin answers zeros",
         processor({centaur(0x1F), signature(0x607B1), leaf15(2, 216, 24000000), leaf16(2600, 3100, 100)}),
         {none, nullptr, none, none, none}},
        {"the hypervisor's leaf 40000010h wins over leaf 15h",
         processor({intel(0x16), signature(0x90672, true), hypervisor(0x40000010u), timing(2096022),
                    leaf15(2, 130, 38400000), leaf16(2500, 4900, 100)}),
         {2096.022, "hypervisor 40000010h", 2500, 4900, 100}},
        {"the hypervisor's leaf on AMD",
         processor({amd(0x0D), signature(0xB00F21, true), hypervisor(0x40000010u), timing(2096022)}),
         {2096.022, "hypervisor 40000010h", none, none, none}},
        {"leaf 40000010h past the hypervisor's highest leaf",
         processor({amd(0x0D), signature(0xB00F21, true), hypervisor(0x40000001u), timing(2096022)}),
         {none, nullptr, none, none, none}},
        {"hypervisor leaves without leaf 1's hypervisor bit",
         processor({amd(0x0D), signature(0xB00F21), hypervisor(0x40000010u), timing(2096022)}),
         {none, nullptr, none, none, none}},
        {"a hypervisor leaf that says 0 leaves leaf 15h to speak",
         processor({intel(0x16), signature(0x90672, true), hypervisor(0x40000010u), timing(0),
                    leaf15(2, 130, 38400000)}),
         {2496.0, "cpuid 15h", none, none, none}},
    };
    // clang-format on
    for (const auto &c : cases) {
        // Names the case, so a failure inside expect_rates points to it.
        SCOPED_TRACE(c.what);
        expect_rates(cpuprobe::decode::decode(c.cpu), c.expected);
    }
}

TEST(DeclaredRates, RecordedMachinesFromTheCorpus) {
    const auto none = std::nullopt;
    // clang-format off
    const struct {
        const char *path;
        Expected expected;
    } cases[] = {
        // Goldmont gives its 19.2 MHz crystal itself: x 234/3.
        {"intel/x86-atom/goldmont/intel-celeron-cpu-j3455", {1497.6, "cpuid 15h", none, none, none}},
        {"intel/x86-64/golden-cove/12th-gen-intel-core-i9-12900k", {3187.2, "cpuid 15h", 3200, 5200, 100}},
        // Kaby Lake R and Kaby Lake-X: ratio 158/2 and 342/2 with no crystal.
        {"intel/x86-64/skylake/intel-core-i5-8350u-cpu", {none, nullptr, 1900, 3600, 100}},
        {"intel/x86-64/skylake/intel-core-i7-7740x-cpu", {none, nullptr, 4300, 4500, 100}},
        // A Nehalem whose highest leaf is 0Bh, recorded with another leaf's
        // data at 15h and 16h as the processor answered them.
        {"intel/x86-64/nehalem/intel-core-i5-cpu-750", {none, nullptr, none, none, none}},
        // Zhaoxin reaches leaf 1Fh and answers 15h and 16h with zeros.
        {"zhaoxin/yongfeng/zhaoxin-kaisheng-kh-40000", {none, nullptr, none, none, none}},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // Loads the recorded answers for the path and checks them with the same helper as the
        // synthetic cases.
        expect_rates(cpuprobe::decode::decode(corpus_dump(c.path)), c.expected);
    }
}

}  // namespace
}  // namespace cpuprobe_test
