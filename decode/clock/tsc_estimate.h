// The TSC's rate from readings bracketed by a reference counter (the
// performance counter): each TSC reading is taken between two counter
// readings, in a burst at each end of a window. The TSC value is known to
// belong to an instant inside its bracket, so a sample the scheduler or a
// hypervisor interrupted has a wide bracket and is simply left out: an
// interruption costs a sample, never accuracy. Only the tightest brackets of
// each burst count, and the result carries a bound on its own error. Linux's
// calibration against the HPET or PM timer (tsc_read_refs() in
// arch/x86/kernel/tsc.c) does the converse: a reference read between two TSC
// reads, kept only when those lie close together.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/tsc_samples.h"

namespace cpuprobe::decode {

// Rates are compared, and their bounds given, in parts per million.
constexpr double kPartsPerMillion = 1e6;

// At each end, the samples whose bracket is the narrowest of that burst; the
// rate is the TSC counts between the two groups' means over the counter time
// between their brackets' mean centres. With bursts short against the
// window that is nearly the least-squares line through all those samples,
// and unlike a fit it keeps a hard bound: each group's mean instant lies
// within its half-width of its mean centre. Empty when an end has no usable
// sample, the TSC did not advance, or the window is not longer than its own
// uncertainty.
std::optional<TscEstimate> estimate_tsc_rate(const TscSamples &samples);

}  // namespace cpuprobe::decode
