#include "declared_rates.h"

namespace cpuprobe::decode {
namespace {

constexpr uint32_t kTscLeaf = 0x15;                  // EAX/EBX: TSC/crystal ratio; ECX: crystal Hz
constexpr uint32_t kFrequencyLeaf = 0x16;            // base, maximum and bus MHz
constexpr uint32_t kHypervisorTiming = 0x40000010u;  // EAX: TSC kHz (VMware's convention; QEMU/KVM and ACRN follow it)
constexpr uint32_t kMhzField = 0xFFFF;               // leaf 0x16: bits 15:0 of each register; the rest is reserved
constexpr double kHzPerMhz = 1e6;
constexpr double kKhzPerMhz = 1e3;

// Intel family 6 models whose leaf 0x15 gives the ratio but leaves the
// crystal (ECX) 0, with the crystal Intel's SDM gives for them. Linux's
// native_calibrate_tsc() used this table until 604dc9170f24 (2019); since
// then it derives the client parts' crystal from leaf 0x16's base clock, a
// whole MHz (23.91 MHz where the part has 24), and keeps only Denverton's,
// which has no leaf 0x16. Skylake-SP and Xeon W (0x55) share a model but not
// a crystal (25 and 24 MHz, the servers' also spread by EMI reduction: Linux
// b51120309348), so they have none here.
struct ModelCrystal {
    unsigned model;
    uint32_t hz;
};
// clang-format off
constexpr ModelCrystal kModelCrystals[] = {
    {0x4E, 24000000},  // Skylake, mobile
    {0x5E, 24000000},  // Skylake, desktop
    {0x8E, 24000000},  // Kaby Lake and its successors, mobile
    {0x9E, 24000000},  // Kaby Lake and its successors, desktop
    {0x5C, 19200000},  // Goldmont (Apollo Lake)
    {0x5F, 25000000},  // Goldmont D (Denverton)
};
// clang-format on

uint32_t model_crystal_hz(const Signature &s) {
    if (s.family != 6) return 0;
    for (const ModelCrystal &m : kModelCrystals) {
        if (m.model == s.model) return m.hz;
    }
    return 0;
}

std::optional<unsigned> mhz_field(uint32_t value) {
    const unsigned mhz = value & kMhzField;
    return mhz ? std::optional<unsigned>(mhz) : std::nullopt;
}

void set_nominal(DeclaredRates &rates, double mhz, const char *source) {
    rates.tsc_nominal_mhz = mhz;
    rates.tsc_nominal_source = source;
}

}  // namespace

DeclaredRates declared_rates(const CpuidView &cpu, const Identity &id) {
    DeclaredRates rates;
    // The view answers zeros beyond the maximum a range reports, so a leaf
    // the processor does not have reads as "not declared".
    if (cpu.reported_max(LeafRange::hypervisor) >= kHypervisorTiming) {
        const uint32_t khz = cpu.query(kHypervisorTiming).eax;
        if (khz) set_nominal(rates, khz / kKhzPerMhz, kFromHypervisorLeaf);
    }
    if (id.vendor != Vendor::intel) return rates;

    const Registers tsc = cpu.query(kTscLeaf);
    if (!rates.tsc_nominal_mhz && tsc.eax && tsc.ebx) {
        const double ratio = static_cast<double>(tsc.ebx) / tsc.eax;
        if (tsc.ecx) {
            set_nominal(rates, tsc.ecx * ratio / kHzPerMhz, kFromLeaf15);
        } else if (const uint32_t crystal = model_crystal_hz(id.signature)) {
            set_nominal(rates, crystal * ratio / kHzPerMhz, kFromLeaf15AndModelCrystal);
        }
    }
    const Registers clocks = cpu.query(kFrequencyLeaf);
    rates.base_mhz = mhz_field(clocks.eax);
    rates.max_mhz = mhz_field(clocks.ebx);
    rates.bus_mhz = mhz_field(clocks.ecx);
    return rates;
}

}  // namespace cpuprobe::decode
