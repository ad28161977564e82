#include "decode/clock/rate_agreement.h"

#include <cmath>

#include "decode/clock/tsc_estimate.h"

namespace cpuprobe::decode {
namespace {

// ProcSpeedCalc's second in counter ticks: one of quantisation where it
// starts, and where it ends one more plus the read that ends its spin, which
// lands up to a read's time (about a tick under Wine) past the deadline.
constexpr double kProcSpeedCalcTicks = 3.0;
constexpr double kDeclaredResolutionMhz = 0.0005;  // half a kHz

}  // namespace

double proc_speed_calc_ppm(float mhz, uint64_t counter_hz) {
    if (counter_hz == 0 || !(mhz > 0.0f) || !std::isfinite(mhz)) return NAN;
    const double window = kProcSpeedCalcTicks / static_cast<double>(counter_hz);  // of its one second
    const double half_step = (std::nextafter(mhz, INFINITY) - mhz) / 2.0f;
    return window * kPartsPerMillion + static_cast<double>(half_step / mhz) * kPartsPerMillion;
}

double declared_rate_ppm(double mhz) { return kDeclaredResolutionMhz / mhz * kPartsPerMillion; }

RateComparison compare_rates(double mhz, double mhz_ppm, double reference_mhz, double reference_ppm) {
    RateComparison c;
    c.offset_ppm = (mhz / reference_mhz - 1.0) * kPartsPerMillion;
    c.disagrees = !(std::fabs(c.offset_ppm) <= mhz_ppm + reference_ppm);
    return c;
}

}  // namespace cpuprobe::decode
