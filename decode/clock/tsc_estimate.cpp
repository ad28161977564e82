#include "decode/clock/tsc_estimate.h"

#include <algorithm>
#include <limits>

namespace cpuprobe::decode {
namespace {

constexpr double kMicrosecondsPerSecond = 1e6;  // counts per microsecond are MHz

// The tightest samples of one burst, averaged. Offsets from the window's
// first sample keep every count exact in a double (a burst's sums stay far
// below 2^53).
struct End {
    double tsc = 0;         // mean TSC reading
    double centre = 0;      // mean centre of the brackets, in counter counts
    double half_width = 0;  // the brackets' half-width, in counter counts
    unsigned count = 0;
};

double offset(uint64_t value, uint64_t origin) { return static_cast<double>(static_cast<int64_t>(value - origin)); }

// A counter reading c places its instant in [c, c + 1): a TSC read between
// readings b and a happened in [b, a + 1), one count wider than a - b.
std::optional<End> tightest(const std::vector<BracketedSample> &burst, const BracketedSample &origin) {
    uint64_t narrowest = std::numeric_limits<uint64_t>::max();
    for (const BracketedSample &s : burst) {
        if (s.counter_after >= s.counter_before) narrowest = std::min(narrowest, s.counter_after - s.counter_before);
    }
    if (narrowest == std::numeric_limits<uint64_t>::max()) return std::nullopt;  // no sample, or none in order

    End end;
    end.half_width = (static_cast<double>(narrowest) + 1.0) / 2.0;
    for (const BracketedSample &s : burst) {
        if (s.counter_after < s.counter_before || s.counter_after - s.counter_before != narrowest) continue;
        end.tsc += offset(s.tsc, origin.tsc);
        end.centre += offset(s.counter_before, origin.counter_before) + end.half_width;
        ++end.count;
    }
    end.tsc /= end.count;
    end.centre /= end.count;
    return end;
}

}  // namespace

std::optional<TscEstimate> estimate_tsc_rate(const TscSamples &samples) {
    if (samples.counter_hz == 0 || samples.start.empty()) return std::nullopt;
    const BracketedSample &origin = samples.start.front();
    const std::optional<End> first = tightest(samples.start, origin);
    const std::optional<End> last = tightest(samples.end, origin);
    if (!first || !last) return std::nullopt;

    // Each group's mean instant lies within its half-width of its mean
    // centre, so the counter time between them is known to the sum of both.
    const double span = last->centre - first->centre;
    const double tolerance = first->half_width + last->half_width;
    const double ticks = last->tsc - first->tsc;
    if (!(span > tolerance) || !(ticks > 0)) return std::nullopt;

    const double hz = static_cast<double>(samples.counter_hz);
    TscEstimate estimate;
    estimate.mhz = ticks / (span / hz) / kMicrosecondsPerSecond;
    // The worst case: the true span is `tolerance` shorter than measured.
    estimate.uncertainty_ppm = tolerance / (span - tolerance) * kPartsPerMillion;
    estimate.window_seconds = span / hz;
    estimate.start_samples = first->count;
    estimate.end_samples = last->count;
    estimate.counter_hz = samples.counter_hz;
    return estimate;
}

}  // namespace cpuprobe::decode
