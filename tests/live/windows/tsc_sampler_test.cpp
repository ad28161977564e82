// The bracketed TSC readings: taken in the order that makes them brackets
// (counter, TSC, counter), proved on clocks made in code whose every reading
// costs time and some of which are preempted; and taken live through the
// shipped DLL's rdtsc against the performance counter.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>

#include "decode/clock/tsc_estimate.h"
#include "live/windows/probe_library.h"
#include "live/windows/tsc_sampler.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::BracketedSample;
using cpuprobe::live::TscSampler;

// One time line in nanoseconds for both fake clocks: a 10 MHz counter and a
// 2500 MHz TSC. Every read takes time, and every 301st counter read is
// preempted for 2 ms after it samples its clock (odd: both the reads that
// open brackets and those that close them are hit).
constexpr uint64_t kFakeCounterHz = 10000000;
uint64_t g_now_ns = 0;
unsigned g_counter_reads = 0;

uint64_t fake_counter() {
    const uint64_t value = g_now_ns / 100;
    g_now_ns += 37;
    if (++g_counter_reads % 301 == 0) g_now_ns += 2000000;
    return value;
}

uint64_t CPUPROBE_CALL fake_tsc() {
    const uint64_t value = g_now_ns * 5 / 2;
    g_now_ns += 11;
    return value;
}

TEST(TscSampler, ReadsCounterTscCounterSoEachTscReadingLiesInItsBracket) {
    g_now_ns = 123456789;
    TscSampler sampler(fake_tsc, fake_counter, kFakeCounterHz);
    sampler.open();
    g_now_ns += 1000000000;  // whatever the caller does for a second
    sampler.close();

    const auto &samples = sampler.samples();
    ASSERT_FALSE(samples.start.empty());
    ASSERT_FALSE(samples.end.empty());
    unsigned preempted = 0;
    for (const auto *burst : {&samples.start, &samples.end}) {
        for (const BracketedSample &s : *burst) {
            const uint64_t tsc_in_counts = s.tsc * 2 / 5 / 100;  // the fake TSC's instant on the counter
            ASSERT_LE(s.counter_before, tsc_in_counts);
            ASSERT_LE(tsc_in_counts, s.counter_after);
            if (s.counter_after - s.counter_before > 1000) ++preempted;
        }
    }
    EXPECT_GT(preempted, 10u) << "the fake preemptions landed inside samples";

    const auto estimate = cpuprobe::decode::estimate_tsc_rate(sampler.samples());
    ASSERT_TRUE(estimate.has_value());
    EXPECT_LE(std::fabs(estimate->mhz / 2500.0 - 1.0) * 1e6, estimate->uncertainty_ppm);
    EXPECT_LE(estimate->uncertainty_ppm, 0.2);
}

TEST(TscSampler, LiveThroughTheDllAgainstThePerformanceCounter) {
    cpuprobe::live::ProbeLibrary library;
    std::string error;
    ASSERT_TRUE(library.load(error) && library.require({"rdtsc"}, error)) << error;
    const uint64_t hz = cpuprobe::live::performance_counter_hz();
    ASSERT_GT(hz, 0u);

    TscSampler sampler(library.rdtsc, cpuprobe::live::read_performance_counter, hz);
    sampler.open();
    Sleep(20);
    sampler.close();
    for (const auto *burst : {&sampler.samples().start, &sampler.samples().end}) {
        for (const BracketedSample &s : *burst) ASSERT_LE(s.counter_before, s.counter_after);
    }
    const auto estimate = cpuprobe::decode::estimate_tsc_rate(sampler.samples());
    ASSERT_TRUE(estimate.has_value());
    EXPECT_EQ(estimate->counter_hz, hz);
    EXPECT_GT(estimate->mhz, 100.0);  // a TSC of a real processor
    EXPECT_LT(estimate->mhz, 10000.0);
    EXPECT_TRUE(std::isfinite(estimate->uncertainty_ppm));
    EXPECT_GE(estimate->start_samples, 1u);
    EXPECT_GE(estimate->end_samples, 1u);
}

}  // namespace
}  // namespace cpuprobe_test
