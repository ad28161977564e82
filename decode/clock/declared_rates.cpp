#include "decode/clock/declared_rates.h"

namespace cpuprobe::decode {
namespace {

constexpr uint32_t kTscLeaf = 0x15;                  // EAX/EBX: TSC/crystal ratio; ECX: crystal Hz
constexpr uint32_t kFrequencyLeaf = 0x16;            // base, maximum and bus MHz
constexpr uint32_t kHypervisorTiming = 0x40000010u;  // EAX: TSC kHz (VMware's convention; QEMU/KVM and ACRN follow it)
constexpr uint32_t kMhzField = 0xFFFF;               // leaf 0x16: bits 15:0 of each register; the rest is reserved
constexpr double kHzPerMhz = 1e6;
constexpr double kKhzPerMhz = 1e3;

// Intel family 6 models whose leaf 0x15 gives the ratio but leaves the
// crystal (ECX) 0, with their crystal, as Linux's native_calibrate_tsc()
// keeps them today: Denverton alone, which has no leaf 0x16 either. Linux
// once listed 24 MHz for Skylake and Kaby Lake clients and 19.2 MHz for
// Goldmont (Intel's SDM table); it dropped them in 604dc9170f24 because a
// model does not fix its crystal: Skylake-SP and Xeon W share 0x55 with 25
// and 24 MHz crystals (b51120309348), and the corpus's Kaby Lake-X (0x9E,
// ratio 171, base 4300 MHz) fits neither 24 MHz (4104) nor 25 (4275). For
// those parts Linux estimates the crystal from leaf 0x16's base clock and
// then measures; we declare no nominal rate and show the base clock.
struct ModelCrystal {
    unsigned model;
    uint32_t hz;
};
constexpr ModelCrystal kModelCrystals[] = {
    {0x5F, 25000000},  // Goldmont D (Denverton)
};

uint32_t model_crystal_hz(const Identity &id) {
    const Signature &s = id.signature;
    if (!id.signature_known || s.family != 6) return 0;  // no leaf 1: no model to know a crystal by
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
        } else if (const uint32_t crystal = model_crystal_hz(id)) {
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
