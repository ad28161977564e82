// The bracketed TSC rate on synthetic sample series: a TSC and a counter
// made in code, read at instants the test chooses, with preemptions put
// where they hurt a plain two-reading measurement. The estimate must stay
// within the bound it states, and the bound must be about what the counter's
// resolution allows, not a number too large to be wrong. And the estimate
// worked by hand on bursts small enough to follow: the tightest samples of
// each end averaged (one at the start, two at the end, of different widths),
// each bracket's instant at its centre.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "decode/clock/tsc_estimate.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::BracketedSample;
using cpuprobe::TscEstimate;
using cpuprobe::TscSamples;
using cpuprobe::decode::estimate_tsc_rate;

// This build machine: a 2096.022 MHz TSC against Wine's 10 MHz counter.
constexpr double kTscHz = 2096.022e6;
constexpr uint64_t kCounterHz = 10000000;
constexpr double kPreemption = 2e-3;  // a scheduler time slice: 2000 ppm of a one-second window
constexpr int kBurst = 400;           // samples per burst

// Both clocks from arbitrary origins (only differences count), each reading
// truncated as a counter is.
struct Clocks {
    double tsc_hz = kTscHz;
    uint64_t counter_hz = kCounterHz;
    uint64_t counter(double t) const { return 987654321u + static_cast<uint64_t>(std::floor(t * double(counter_hz))); }
    uint64_t tsc(double t) const { return 0x123456789ABull + static_cast<uint64_t>(std::floor(t * tsc_hz)); }
};

// Where preemptions land: inside a sample of a burst, before or after its
// TSC reading, or between it and the next sample.
enum class Gap { before_tsc, after_tsc, after_sample };
enum class Burst { start, end, both };
struct Preemption {
    Burst burst;
    int sample;  // -1: the burst's last
    Gap gap;
    int every = 0;  // when set: every `every`-th sample from `sample` on

    bool hits(bool end_burst, int i) const {
        if (burst != Burst::both && (burst == Burst::end) != end_burst) return false;
        if (every) return i % every == sample;
        return i == (sample < 0 ? kBurst - 1 : sample);
    }
};

// Reads as a host does: counter, TSC, counter, each read taking its time.
class Sampler {
public:
    Sampler(const Clocks &clocks, unsigned seed, double counter_read = 60e-9)
        : clocks_(clocks), rng_(seed), counter_read_(counter_read) {}

    std::vector<BracketedSample> burst(double &t, const std::optional<Preemption> &p, bool end_burst) {
        std::vector<BracketedSample> out(kBurst);
        for (int i = 0; i < kBurst; ++i) {
            const bool hit = p && p->hits(end_burst, i);
            BracketedSample &s = out[static_cast<size_t>(i)];
            s.counter_before = clocks_.counter(t);
            t += read_time();
            if (hit && p->gap == Gap::before_tsc) t += kPreemption;
            s.tsc = clocks_.tsc(t);
            t += 10e-9;
            if (hit && p->gap == Gap::after_tsc) t += kPreemption;
            s.counter_after = clocks_.counter(t);
            t += read_time();
            if (hit && p->gap == Gap::after_sample) t += kPreemption;
        }
        return out;
    }

    // Bursts around a one-second window, the second starting `late` after it.
    TscSamples window(const std::optional<Preemption> &p = std::nullopt, double late = 0) {
        TscSamples samples;
        samples.counter_hz = clocks_.counter_hz;
        double t = std::uniform_real_distribution<double>(0, 1)(rng_);
        samples.start = burst(t, p, false);
        t += 1.0 + late;
        samples.end = burst(t, p, true);
        return samples;
    }

private:
    double read_time() { return counter_read_ + std::uniform_real_distribution<double>(0, 20e-9)(rng_); }
    Clocks clocks_;
    std::mt19937_64 rng_;
    double counter_read_;
};

double error_ppm(const TscEstimate &e, double true_hz) { return (e.mhz * 1e6 / true_hz - 1.0) * 1e6; }

// What a single counter-then-TSC reading at each end gives, as ProcSpeedCalc takes them.
double two_reading_ppm(const TscSamples &s, double true_hz) {
    const BracketedSample &a = s.start.front(), &b = s.end.back();
    const double seconds = double(b.counter_before - a.counter_before) / double(s.counter_hz);
    return (double(b.tsc - a.tsc) / seconds / true_hz - 1.0) * 1e6;
}

TEST(TscEstimate, APreemptionInsideASampleCostsTheSampleNotTheResult) {
    // clang-format off
    const struct {
        const char *where;
        std::optional<Preemption> preemption;
        double late;
    } cases[] = {
        {"none", std::nullopt, 0},
        {"start: first sample, before its TSC reading", Preemption{Burst::start, 0, Gap::before_tsc}, 0},
        {"start: last sample, after its TSC reading", Preemption{Burst::start, -1, Gap::after_tsc}, 0},
        {"start: between two samples", Preemption{Burst::start, kBurst / 2, Gap::after_sample}, 0},
        {"middle: the second burst starts 30 ms late", std::nullopt, 0.03},
        {"end: first sample, before its TSC reading", Preemption{Burst::end, 0, Gap::before_tsc}, 0},
        {"end: middle sample, after its TSC reading", Preemption{Burst::end, kBurst / 2, Gap::after_tsc}, 0},
        {"end: last sample, before its TSC reading", Preemption{Burst::end, -1, Gap::before_tsc}, 0},
        {"both: every tenth sample", Preemption{Burst::both, 3, Gap::after_tsc, 10}, 0},
    };
    // clang-format on
    for (unsigned seed = 1; seed <= 20; ++seed) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.where) + ", seed " + std::to_string(seed));
            const TscSamples samples = Sampler(Clocks{}, seed).window(c.preemption, c.late);
            const auto estimate = estimate_tsc_rate(samples);
            ASSERT_TRUE(estimate.has_value());
            EXPECT_LE(std::fabs(error_ppm(*estimate, kTscHz)), estimate->uncertainty_ppm);
            // Honest: one counter tick at each end at most, over the window.
            EXPECT_LE(estimate->uncertainty_ppm, 2.0 / double(kCounterHz) / estimate->window_seconds * 1e6 * 1.001);
            EXPECT_GT(estimate->start_samples, 10u);
            EXPECT_GT(estimate->end_samples, 10u);
        }
    }
}

TEST(TscEstimate, TheSamePreemptionSkewsATwoReadingMeasurementByThousandsOfPpm) {
    // The fixture bites: the readings ProcSpeedCalc would take of the same
    // instants carry the whole preemption; the estimate does not.
    const TscSamples samples = Sampler(Clocks{}, 7).window(Preemption{Burst::end, -1, Gap::before_tsc});
    EXPECT_GT(two_reading_ppm(samples, kTscHz), 1900.0);
    const auto estimate = estimate_tsc_rate(samples);
    ASSERT_TRUE(estimate.has_value());
    EXPECT_LE(std::fabs(error_ppm(*estimate, kTscHz)), estimate->uncertainty_ppm);
}

TEST(TscEstimate, TheBoundIsReachedByTheWorstPhasesButNeverPassed) {
    // One zero-width sample at each end, the start's TSC read at the very
    // beginning of its counter tick and the end's at the very end of its own:
    // the error is then as large as the stated bound allows.
    const Clocks clocks;
    const double t0 = 0.5, t1 = 1.5 + 1.0 / double(kCounterHz) - 1e-12;
    TscSamples samples;
    samples.counter_hz = kCounterHz;
    samples.start = {{clocks.counter(t0), clocks.tsc(t0), clocks.counter(t0)}};
    samples.end = {{clocks.counter(t1), clocks.tsc(t1), clocks.counter(t1)}};
    const auto estimate = estimate_tsc_rate(samples);
    ASSERT_TRUE(estimate.has_value());
    const double error = std::fabs(error_ppm(*estimate, kTscHz));
    EXPECT_LE(error, estimate->uncertainty_ppm);
    EXPECT_GT(error, 0.95 * estimate->uncertainty_ppm) << "the bound is tight, not padded";
    EXPECT_NEAR(estimate->uncertainty_ppm, 0.1, 0.001);  // 100 ns of a one-second window
}

TEST(TscEstimate, OtherCounterRatesGiveBoundsByTheirOwnResolution) {
    // clang-format off
    const struct {
        uint64_t counter_hz;
        double counter_read;  // seconds per counter read
        double max_ppm;       // what the counter's resolution allows over one second, with the brackets' width
    } cases[] = {
        {3579545, 600e-9, 0.9},        // the ACPI PM timer: 279 ns a tick, read slowly through I/O: brackets 2 ticks wide
        {24000000, 60e-9, 0.25},       // a 24 MHz crystal
        {1000000000, 60e-9, 0.15},     // a counter in nanoseconds: brackets some 70 counts wide
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.counter_hz);
        Clocks clocks;
        clocks.counter_hz = c.counter_hz;
        const auto estimate = estimate_tsc_rate(Sampler(clocks, 3, c.counter_read).window());
        ASSERT_TRUE(estimate.has_value());
        EXPECT_LE(std::fabs(error_ppm(*estimate, kTscHz)), estimate->uncertainty_ppm);
        EXPECT_LE(estimate->uncertainty_ppm, c.max_ppm);
        EXPECT_EQ(estimate->counter_hz, c.counter_hz);
    }
}

TEST(TscEstimate, NoEstimateFromReadingsThatCannotGiveOne) {
    const TscSamples good = Sampler(Clocks{}, 5).window();
    ASSERT_TRUE(estimate_tsc_rate(good).has_value());

    TscSamples no_end = good;
    no_end.end.clear();
    TscSamples no_rate = good;
    no_rate.counter_hz = 0;
    TscSamples out_of_order = good;  // every bracket reversed: the counter went backwards
    for (auto &s : out_of_order.end) std::swap(s.counter_before, s.counter_after);
    for (auto &s : out_of_order.end) s.counter_before += 1;
    TscSamples stuck = good;  // a TSC that does not advance (a foreign DLL's rdtsc)
    for (auto *burst : {&stuck.start, &stuck.end}) {
        for (auto &s : *burst) s.tsc = 1;
    }
    TscSamples one_tick = good;  // both ends within the same counter tick
    one_tick.start = {good.start.front()};
    one_tick.end = {good.start.front()};
    one_tick.end.front().tsc += 50;

    // clang-format off
    const struct {
        const char *what;
        const TscSamples &samples;
    } cases[] = {
        {"no end burst", no_end}, {"no counter rate", no_rate}, {"counter ran backwards", out_of_order},
        {"TSC did not advance", stuck}, {"window within its own uncertainty", one_tick},
    };
    // clang-format on
    for (const auto &c : cases) EXPECT_FALSE(estimate_tsc_rate(c.samples).has_value()) << c.what;
}

TEST(TscEstimate, TheTightestSamplesOfEachEndAreAveragedAtTheirCentres) {
    cpuprobe::TscSamples samples;
    samples.counter_hz = 1000000;  // one count a microsecond
    // Start: widths 2 and 3; the first alone is tightest, centred at
    // 0 + (2 + 1) / 2 = 1.5 with TSC 0.
    samples.start = {BracketedSample{0, 0, 2}, BracketedSample{10, 100, 13}};
    // End: both of width 0, centred at 1000.5 and 1010.5 (mean 1005.5),
    // TSC 3000 and 3020 (mean 3010).
    samples.end = {BracketedSample{1000, 3000, 1000}, BracketedSample{1010, 3020, 1010}};
    const auto estimate = cpuprobe::decode::estimate_tsc_rate(samples);
    ASSERT_TRUE(estimate.has_value());
    // 3010 ticks in 1004 us, known to 1.5 + 0.5 counts.
    EXPECT_NEAR(estimate->mhz, 3010.0 / 1004.0, 1e-12);
    EXPECT_NEAR(estimate->window_seconds, 1004e-6, 1e-15);
    EXPECT_NEAR(estimate->uncertainty_ppm, 2.0 / 1002.0 * 1e6, 1e-6);
    EXPECT_EQ(estimate->start_samples, 1u);
    EXPECT_EQ(estimate->end_samples, 2u);
}

}  // namespace
}  // namespace cpuprobe_test
