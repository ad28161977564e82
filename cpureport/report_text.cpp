#include <cmath>
#include <cstdio>
#include <sstream>

#include "clock/rate_agreement.h"
#include "report.h"

namespace cpureport {
namespace {

using cpuprobe::decode::Cache;
using cpuprobe::decode::CacheType;
using cpuprobe::decode::CoreType;
using cpuprobe::decode::CpuInfo;

constexpr size_t kWidth = 78;
constexpr const char *kIndent = "                     ";  // aligns with the values

std::string hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof(text), "%0*x", digits, value);
    return text;
}

std::string size_text(uint64_t bytes) {
    if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
    return std::to_string(bytes / 1024) + " KiB";
}

std::string count_text(const std::optional<unsigned> &n) { return n ? std::to_string(*n) : "unknown"; }

// "Zen 4 (Raphael)", "unknown (Turin)", "unknown": the codename, where there
// is one, as a phrase of its own that the line may wrap before.
std::vector<std::string> name_phrases(const CpuInfo &info) {
    std::vector<std::string> phrases{info.uarch.value_or("unknown")};
    if (info.codename) phrases.push_back("(" + *info.codename + ")");
    return phrases;
}

// A cache's facts, each a phrase: the line wraps between phrases.
std::vector<std::string> cache_phrases(const Cache &c) {
    const char *kind = c.type == CacheType::data ? "d" : c.type == CacheType::instruction ? "i" : "";
    std::vector<std::string> phrases{"L" + std::to_string(c.level) + kind + " " + size_text(c.size_bytes)};
    if (c.ways) phrases.push_back(*c.ways ? std::to_string(*c.ways) + "-way" : std::string("fully associative"));
    if (c.line_bytes) phrases.push_back(std::to_string(*c.line_bytes) + " B lines");
    if (c.shared_by) phrases.push_back("shared by " + std::to_string(*c.shared_by));
    if (c.instances) phrases.push_back(std::to_string(*c.instances) + (*c.instances == 1 ? " instance" : " instances"));
    return phrases;
}

// Words or phrases after a label, wrapped at kWidth under the values'
// column; `hang` further indents the lines a wrap adds.
void wrapped(std::ostringstream &out, const std::vector<std::string> &items, const char *separator, const char *hang) {
    const size_t indent = std::string(kIndent).size();
    const size_t gap = std::string(separator).size();
    size_t column = indent;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0 && column + gap + items[i].size() > kWidth) {
            out << std::string(separator).substr(0, gap - (separator[gap - 1] == ' ')) << "\n" << kIndent << hang;
            column = indent + std::string(hang).size();
        } else if (i > 0) {
            out << separator;
            column += gap;
        }
        out << items[i];
        column += items[i].size();
    }
    out << "\n";
}

void caches_text(std::ostringstream &out, const std::vector<Cache> &caches) {
    if (caches.empty()) out << "(not reported)\n";
    for (size_t i = 0; i < caches.size(); ++i) {
        if (i) out << kIndent;
        wrapped(out, cache_phrases(caches[i]), ", ", "  ");
    }
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

// An offset between rates, signed, in as few characters as say it.
std::string ppm_text(double ppm) {
    char text[32];
    const double size = std::fabs(ppm);
    std::snprintf(text, sizeof(text), size < 10 ? "%+.2f ppm" : size < 1e6 ? "%+.0f ppm" : "%+.1e ppm", ppm);
    return text;
}

// One line naming what disagrees with the bracketed rate beyond both
// uncertainties: ProcSpeedCalc (preempted inside its second) or the nominal
// rate (a TSC, or a counter, off its nominal rate); empty when all agree.
std::string disagreement(const CpuInfo &info, const Measurement &clock) {
    using cpuprobe::decode::compare_rates;
    if (!clock.bracketed) return {};
    const cpuprobe::decode::TscEstimate &measured = *clock.bracketed;
    std::vector<std::string> what, why;
    if (clock.status == Measurement::Status::measured && std::isfinite(clock.mhz)) {
        const double ppm = cpuprobe::decode::proc_speed_calc_ppm(clock.mhz, measured.counter_hz);
        const auto c = compare_rates(clock.mhz, ppm, measured.mhz, measured.uncertainty_ppm);
        if (c.disagrees) {
            what.push_back("ProcSpeedCalc by " + ppm_text(c.offset_ppm));
            why.push_back("a busy machine?");
        }
    }
    if (info.tsc_nominal_mhz) {
        const double ppm = cpuprobe::decode::declared_rate_ppm(*info.tsc_nominal_mhz);
        const auto c = compare_rates(*info.tsc_nominal_mhz, ppm, measured.mhz, measured.uncertainty_ppm);
        if (c.disagrees) {
            what.push_back("nominal by " + ppm_text(c.offset_ppm));
            why.push_back("TSC off its nominal rate?");
        }
    }
    if (what.empty()) return {};
    if (what.size() == 1) return what[0] + " (" + why[0] + ")";
    return what[0] + ", " + what[1];
}

void clock_text(std::ostringstream &out, const CpuInfo &info, const Measurement &clock) {
    using Status = Measurement::Status;
    out << "TSC rate:            ";
    if (clock.bracketed) {
        const double ppm = clock.bracketed->uncertainty_ppm;
        out << fixed(clock.bracketed->mhz, 4) << " MHz +/-" << fixed(ppm, ppm < 10 ? 2 : 0)
            << " ppm, by the performance counter\n"
            << kIndent << "(the time-stamp counter's rate, not the core clock)\n";
    } else if (clock.status == Status::not_measured) {
        out << "not measured\n";
    } else if (clock.status == Status::unavailable) {
        out << "unavailable (no high-resolution performance counter)\n";
    } else {
        out << "unavailable (cpuprobe.dll's rdtsc is missing or stands still)\n";
    }
    if (clock.status == Status::measured) {
        out << "  ProcSpeedCalc:     " << rate_text(clock.mhz) << "\n";
    } else if (clock.status == Status::unavailable && clock.bracketed) {
        out << "  ProcSpeedCalc:     unavailable (it answered 0.0)\n";
    }
    if (info.tsc_nominal_mhz) {
        out << "  nominal:           " << fixed(*info.tsc_nominal_mhz, 3) << " MHz ("
            << info.tsc_nominal_source.value_or("") << ")\n";
    }
    const std::string differ = disagreement(info, clock);
    if (!differ.empty()) out << "  disagreement:      " << differ << "\n";

    std::vector<std::string> clocks;
    if (info.base_mhz) clocks.push_back("base " + std::to_string(*info.base_mhz) + " MHz");
    if (info.max_mhz) clocks.push_back("max " + std::to_string(*info.max_mhz) + " MHz");
    if (info.bus_mhz) clocks.push_back("bus " + std::to_string(*info.bus_mhz) + " MHz");
    if (!clocks.empty()) {
        out << "Declared clocks:     ";
        wrapped(out, clocks, ", ", "");
    }
}

}  // namespace

std::string rate_text(float mhz) {
    if (!std::isfinite(mhz))
        return std::string("not a number (cpuprobe.dll answered ") +
               (std::isnan(mhz) ? "nan"
                : mhz > 0       ? "inf"
                                : "-inf") +
               ")";
    // The largest float has 39 digits before the point: size the text to fit.
    const double value = static_cast<double>(mhz);
    const int length = std::snprintf(nullptr, 0, "%.3f", value);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.3f", value);
    text.pop_back();
    return text + " MHz";
}

std::string text_report(const std::string &source, const CpuInfo &info, const Measurement &clock) {
    std::ostringstream out;
    out << "Source:              " << source << "\n";
    out << "Vendor:              " << info.vendor << " (" << info.vendor_id << ")\n";
    out << "Brand:               " << (info.brand.empty() ? "(not reported)" : info.brand) << "\n";
    out << "Family/model/step:   " << info.family << " / " << info.model << " / " << info.stepping << "  ("
        << hex(info.family, 2) << "h / " << hex(info.model, 2) << "h)\n";
    out << "Microarchitecture:   ";
    wrapped(out, name_phrases(info), " ", "");
    out << "Hypervisor:          " << (info.hypervisor ? *info.hypervisor : "none reported") << "\n";
    out << "Highest leaf:        0x" << hex(info.max_leaf, 8) << " basic, "
        << (info.max_extended_leaf ? "0x" + hex(info.max_extended_leaf, 8) : std::string("none")) << " extended\n";
    out << "Packages:            " << count_text(info.packages) << "\n";
    out << "Cores:               " << count_text(info.cores) << " per package\n";
    out << "Logical processors:  " << count_text(info.logical_processors) << " per package\n";
    for (const CoreType &type : info.core_types) {
        out << "Core type:           " << type.type << ": " << count_text(type.cores) << " cores, "
            << count_text(type.logical_processors) << " logical processors per package\n";
        out << "  its caches:        ";
        caches_text(out, type.caches);
    }
    out << "Caches:              ";
    caches_text(out, info.caches);
    out << "Features:            ";
    wrapped(out, info.features, " ", "");
    out << "Invariant TSC:       " << (info.invariant_tsc ? "yes" : "no") << "\n";
    clock_text(out, info, clock);
    return out.str();
}

}  // namespace cpureport
