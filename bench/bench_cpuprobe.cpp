// Benchmarks cpuprobe.dll as a host uses it (loaded at run time, called
// through its exported pointers): call cost against the inline instruction,
// and ProcSpeedCalc's accuracy against a reference TSC rate, beside the
// bracketed rate cpureport takes around it.
//
// usage: bench_cpuprobe [--reference-mhz MHZ [--reference-source TEXT]]
//                       [--peer NAME=MHZ[,MHZ...]]... [--no-load]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "call_cost.h"
#include "clock_accuracy.h"
#include "live/windows/probe_library.h"

namespace {

using bench::Summary;

constexpr double kRdtscRatioTarget = 1.30;
constexpr double kCpuidRatioTarget = 1.05;
constexpr double kAccuracyTargetPpm = 10.0;
constexpr double kBeyondSecondTargetMs = 1.0;
constexpr double kConcurrentSpreadTargetPpm = 100.0;
constexpr double kBracketedTargetPpm = 1.0;
constexpr int kBracketedRuns = 10;                  // enough for a median and a worst that mean something
constexpr double kReferenceResolutionMhz = 0.0005;  // the kernel prints its rate to kHz: half of one
constexpr double kLoadSeconds = 40.0;               // the load stops by itself after this, whatever happens

struct Peer {
    std::string name;
    std::vector<double> mhz;
};

struct Options {
    double reference_mhz = 0.0;
    std::string reference_source = "none given";
    std::vector<Peer> peers;
    bool load = true;
};

bool parse(int argc, char **argv, Options &o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--reference-mhz" && i + 1 < argc) {
            o.reference_mhz = std::atof(argv[++i]);
        } else if (arg == "--reference-source" && i + 1 < argc) {
            o.reference_source = argv[++i];
        } else if (arg == "--peer" && i + 1 < argc) {
            const std::string spec = argv[++i];
            const auto eq = spec.find('=');
            if (eq == std::string::npos) return false;
            Peer peer{spec.substr(0, eq), {}};
            for (const char *p = spec.c_str() + eq + 1; *p;) {
                char *end;
                peer.mhz.push_back(std::strtod(p, &end));
                if (end == p) return false;
                p = *end == ',' ? end + 1 : end;
            }
            o.peers.push_back(peer);
        } else if (arg == "--no-load") {
            o.load = false;
        } else {
            return false;
        }
    }
    return true;
}

double ppm(double mhz, double reference) { return (mhz / reference - 1.0) * 1e6; }

std::vector<double> to_ppm(const std::vector<double> &mhz, double reference) {
    std::vector<double> out;
    for (double m : mhz) out.push_back(ppm(m, reference));
    return out;
}

// The value farthest from zero, with its sign: NaN (no estimate) counts as worst.
double worst(const std::vector<double> &values) {
    double w = 0;
    for (double v : values) {
        if (std::isnan(v)) return NAN;
        if (std::fabs(v) > std::fabs(w)) w = v;
    }
    return w;
}

double spread(const std::vector<double> &values) {
    const Summary s = bench::summarize(values);
    return s.max - s.min;
}

const char *verdict(bool met) { return met ? "met" : "MISSED"; }

void row(const char *what, const std::string &median, const std::string &spread_text, const std::string &target,
         const char *status) {
    std::printf("%-42s %14s %26s %12s  %s\n", what, median.c_str(), spread_text.c_str(), target.c_str(), status);
}

std::string fmt(const char *format, double a, double b = 0) {
    char text[64];
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}

struct ClockVerdict {
    double median_ppm, spread_ppm, beyond_ms, concurrent_spread_ppm;
};

ClockVerdict report_clock(const char *label, const bench::ClockRun &run, double reference) {
    const Summary beyond = bench::summarize(run.beyond_second_ms);
    char what[64];
    std::snprintf(what, sizeof(what), "ProcSpeedCalc beyond 1 s%s", label);
    row(what, fmt("%.3f ms", beyond.median), fmt("%.3f..%.3f ms", beyond.min, beyond.max),
        fmt("< %.0f ms", kBeyondSecondTargetMs), verdict(beyond.median < kBeyondSecondTargetMs));

    ClockVerdict v{NAN, NAN, beyond.median, NAN};
    if (reference > 0) {
        const auto seq = to_ppm(run.sequential_mhz, reference);
        const auto con = to_ppm(run.concurrent_mhz, reference);
        v.median_ppm = bench::summarize(seq).median;
        v.spread_ppm = spread(seq);
        v.concurrent_spread_ppm = spread(con);
        std::snprintf(what, sizeof(what), "ProcSpeedCalc vs reference%s", label);
        row(what, fmt("%+.2f ppm", v.median_ppm), fmt("5 calls, spread %.2f ppm", v.spread_ppm),
            fmt("<= %.0f ppm", kAccuracyTargetPpm), verdict(std::fabs(v.median_ppm) <= kAccuracyTargetPpm));
        std::snprintf(what, sizeof(what), "4 concurrent calls%s", label);
        row(what, fmt("%+.2f ppm", bench::summarize(con).median), fmt("spread %.2f ppm", v.concurrent_spread_ppm),
            fmt("<= %.0f ppm", kConcurrentSpreadTargetPpm),
            verdict(v.concurrent_spread_ppm <= kConcurrentSpreadTargetPpm));
    } else {
        std::snprintf(what, sizeof(what), "ProcSpeedCalc%s", label);
        row(what, fmt("%.3f MHz", bench::summarize(run.sequential_mhz).median),
            fmt("spread %.3f MHz", spread(run.sequential_mhz)), "(no ref)", "-");
    }
    return v;
}

struct BracketedVerdict {
    double median_ppm, worst_ppm, proc_speed_calc_worst_ppm;
};

BracketedVerdict report_bracketed(const char *label, const bench::BracketedRun &run, double reference) {
    char what[64];
    BracketedVerdict v{NAN, NAN, NAN};
    if (reference <= 0) {
        std::snprintf(what, sizeof(what), "bracketed rate%s", label);
        row(what, fmt("%.4f MHz", bench::summarize(run.bracketed_mhz).median),
            fmt("spread %.4f MHz", spread(run.bracketed_mhz)), "(no ref)", "-");
        return v;
    }
    const auto ppm = to_ppm(run.bracketed_mhz, reference);
    v.median_ppm = bench::summarize(ppm).median;
    v.worst_ppm = worst(ppm);
    // Honest when the reference lies within the stated bound, allowing for the reference's own rounding.
    const double reference_ppm = kReferenceResolutionMhz / reference * 1e6;
    double within = 0;
    for (size_t i = 0; i < ppm.size(); ++i) within += std::fabs(ppm[i]) <= run.bound_ppm[i] + reference_ppm ? 1 : 0;
    std::snprintf(what, sizeof(what), "bracketed rate vs reference%s", label);
    row(what, fmt("%+.3f ppm", v.median_ppm), fmt("%.0f runs, worst %+.3f ppm", double(ppm.size()), v.worst_ppm),
        fmt("<= %.0f ppm", kBracketedTargetPpm), verdict(std::fabs(v.worst_ppm) <= kBracketedTargetPpm));
    row("  its stated bound", fmt("%.2f ppm", bench::summarize(run.bound_ppm).median),
        fmt("max %.2f", bench::summarize(run.bound_ppm).max) + fmt(", holds %.0f/%.0f", within, double(ppm.size())),
        fmt("ref +/-%.2f", reference_ppm), "-");
    const auto dll = to_ppm(run.proc_speed_calc_mhz, reference);
    v.proc_speed_calc_worst_ppm = worst(dll);
    std::snprintf(what, sizeof(what), "  ProcSpeedCalc, same seconds%s", label);
    row(what, fmt("%+.2f ppm", bench::summarize(dll).median), fmt("worst %+.2f ppm", v.proc_speed_calc_worst_ppm),
        "(info)", "-");
    return v;
}

}  // namespace

int main(int argc, char **argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: bench_cpuprobe [--reference-mhz MHZ [--reference-source TEXT]]\n"
                     "                      [--peer NAME=MHZ[,MHZ...]]... [--no-load]\n");
        return 2;
    }
    cpuprobe::live::ProbeLibrary library;
    std::string error;
    if (!library.load(error) || !library.require({"cpuid", "rdtsc", "ProcSpeedCalc"}, error)) {
        std::fprintf(stderr, "bench_cpuprobe: %s\n", error.c_str());
        return 1;
    }
    const auto cpuid = library.cpuid;
    const auto rdtsc = library.rdtsc;
    const auto speed = library.proc_speed_calc;
    const double ref = options.reference_mhz;
    std::printf("cpuprobe benchmark, %d-bit DLL; reference TSC rate: %s (%s)\n\n", int(sizeof(void *) * 8),
                ref > 0 ? fmt("%.3f MHz", ref).c_str() : "none", options.reference_source.c_str());
    row("measure", "median", "spread, or worst", "target", "");

    const auto rdtsc_cost = bench::measure_rdtsc_cost(rdtsc);
    row("rdtsc via DLL / inline RDTSC", fmt("%.3fx", rdtsc_cost.ratio.median),
        fmt("p10..p90 %.3f..%.3f", rdtsc_cost.ratio.p10, rdtsc_cost.ratio.p90), fmt("<= %.2fx", kRdtscRatioTarget),
        verdict(rdtsc_cost.ratio.median <= kRdtscRatioTarget));
    row("  ticks per call (DLL, inline)", fmt("%.1f / %.1f", rdtsc_cost.via_dll.median, rdtsc_cost.inline_.median), "",
        "", "");
    double cpuid_ratio[2];
    for (uint32_t leaf : {0u, 1u}) {
        const auto cost = bench::measure_cpuid_cost(cpuid, leaf);
        cpuid_ratio[leaf] = cost.ratio.median;
        const std::string what = "cpuid leaf " + std::to_string(leaf) + " via DLL / inline";
        row(what.c_str(), fmt("%.3fx", cost.ratio.median), fmt("p10..p90 %.3f..%.3f", cost.ratio.p10, cost.ratio.p90),
            fmt("<= %.2fx", kCpuidRatioTarget), verdict(cost.ratio.median <= kCpuidRatioTarget));
        row("  ticks per call (DLL, inline)", fmt("%.1f / %.1f", cost.via_dll.median, cost.inline_.median), "", "", "");
    }

    const ClockVerdict quiet = report_clock("", bench::run_proc_speed_calc(speed), ref);
    const BracketedVerdict quiet_bracketed =
        report_bracketed("", bench::measure_bracketed(rdtsc, speed, kBracketedRuns), ref);
    ClockVerdict loaded{NAN, NAN, NAN, NAN};
    BracketedVerdict loaded_bracketed{NAN, NAN, NAN};
    if (options.load) {
        bench::BackgroundLoad load(kLoadSeconds);
        char label[48];
        std::snprintf(label, sizeof(label), " (load x%u)", load.threads());
        loaded = report_clock(label, bench::run_proc_speed_calc(speed), ref);
        loaded_bracketed = report_bracketed(label, bench::measure_bracketed(rdtsc, speed, kBracketedRuns), ref);
    }
    for (const Peer &peer : options.peers) {
        if (ref > 0) {
            const auto p = to_ppm(peer.mhz, ref);
            row(("peer: " + peer.name).c_str(), fmt("%+.1f ppm", bench::summarize(p).median),
                fmt("%.0f runs, worst %+.1f ppm", double(p.size()), worst(p)), "(info)", "-");
        } else {
            row(("peer: " + peer.name).c_str(), fmt("%.3f MHz", bench::summarize(peer.mhz).median), "", "", "-");
        }
    }

    std::printf(
        "\nsummary: rdtsc %.2fx, cpuid %.2fx/%.2fx (leaf 0/1), ProcSpeedCalc %+.2f ppm, +%.3f ms, "
        "concurrent spread %.1f ppm",
        rdtsc_cost.ratio.median, cpuid_ratio[0], cpuid_ratio[1], quiet.median_ppm, quiet.beyond_ms,
        quiet.concurrent_spread_ppm);
    if (options.load)
        std::printf("; under load %+.2f ppm, spread %.1f ppm", loaded.median_ppm, loaded.concurrent_spread_ppm);
    std::printf("; bracketed worst %+.3f ppm", quiet_bracketed.worst_ppm);
    if (options.load) std::printf(" (under load %+.3f)", loaded_bracketed.worst_ppm);
    for (const Peer &peer : options.peers) {
        if (ref > 0) std::printf("; %s %+.1f ppm", peer.name.c_str(), bench::summarize(to_ppm(peer.mhz, ref)).median);
    }
    std::printf("\n");
    return 0;
}
