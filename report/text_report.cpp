#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "decode/clock/rate_agreement.h"
#include "report/phrases.h"
#include "report/report.h"
#include "report/utf8_text.h"

namespace cpuprobe::report {
namespace {

using cpuprobe::Cache;
using cpuprobe::CacheType;
using cpuprobe::CoreType;
using cpuprobe::CpuInfo;
using cpuprobe::TopologyBasis;

// Every line of the report fits this, so that it reads on an 80-column
// terminal; wrapped phrases end with their separator's comma, one more.
constexpr size_t kWidth = 78;
constexpr const char *kIndent = "                     ";  // aligns with the values

std::string hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof(text), "%0*x", digits, value);
    return text;
}

std::string count_text(const std::optional<unsigned> &n) { return n ? std::to_string(*n) : "unknown"; }

// "Zen 4 (Raphael)", "unknown (Turin)", "unknown": the codename, where there
// is one, as a phrase of its own that the line may wrap before.
std::vector<std::string> name_phrases(const CpuInfo &info) {
    std::vector<std::string> phrases{info.uarch.value_or("unknown")};
    if (info.codename) phrases.push_back("(" + *info.codename + ")");
    return phrases;
}

// "4 per package, as the processor declares", or "unknown".
std::string counted(const std::optional<unsigned> &n, const char *unit, const std::optional<TopologyBasis> &basis) {
    if (!n) return "unknown";
    std::string text = std::to_string(*n) + unit;
    if (basis) text += std::string(", ") + basis_phrase(*basis);
    return text;
}

// A sentence's words, for wrapping.
std::vector<std::string> words(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// A cache's facts, each a phrase: the line wraps between phrases.
std::vector<std::string> cache_phrases(const Cache &c) {
    std::vector<std::string> phrases{cache_name(c)};
    if (c.ways) phrases.push_back(*c.ways ? std::to_string(*c.ways) + "-way" : std::string("fully associative"));
    if (c.line_bytes) phrases.push_back(std::to_string(*c.line_bytes) + " B lines");
    if (c.shared_by) phrases.push_back("shared by " + std::to_string(*c.shared_by));
    if (c.instances) phrases.push_back(std::to_string(*c.instances) + (*c.instances == 1 ? " instance" : " instances"));
    return phrases;
}

// Text as the report shows it, one character at a time: valid UTF-8 as it
// is, control characters and bytes that are not UTF-8 as \xNN, one per byte.
std::vector<std::string> visible_characters(const std::string &text) {
    std::vector<std::string> out;
    const auto escape_bytes = [&](size_t at, size_t length) {
        for (size_t i = at; i < at + length; ++i) out.push_back("\\x" + hex(static_cast<unsigned char>(text[i]), 2));
    };
    for (size_t at = 0; at < text.size();) {
        uint32_t code_point = 0;
        const size_t length = utf8_character(text, at, code_point);
        if (length == 0) {
            escape_bytes(at, 1);
            ++at;
            continue;
        }
        if (is_control(code_point)) {
            escape_bytes(at, length);
        } else {
            out.push_back(text.substr(at, length));
        }
        at += length;
    }
    return out;
}

// The columns a shown character takes: an escape its four, any other one.
size_t columns(const std::string &character) { return character.size() > 1 && character[0] == '\\' ? 4 : 1; }

// A value that is free text (a path, a brand string), shown after its
// label and wrapped at kWidth under the values' column: after the last
// folder separator that fits, else the last blank (a path's blanks are
// part of a name), else where the line is full. The blank a line breaks
// at is left out.
void wrapped_text(std::ostringstream &out, const std::string &text) {
    const std::vector<std::string> characters = visible_characters(text);
    const size_t room = kWidth - std::string(kIndent).size();
    size_t start = 0;
    while (start < characters.size()) {
        size_t end = start, used = 0, after_separator = start, after_blank = start;
        while (end < characters.size() && used + columns(characters[end]) <= room) {
            used += columns(characters[end]);
            const std::string &c = characters[end++];
            if (c == "/" || c == "\\") after_separator = end;
            if (c == " ") after_blank = end;
        }
        if (end < characters.size()) {
            if (after_separator > start) {
                end = after_separator;
            } else if (after_blank > start) {
                end = after_blank;
            }
        }
        size_t shown = end;
        if (end < characters.size() && characters[end - 1] == " ") --shown;  // the blank it breaks at
        if (start > 0) out << kIndent;
        for (size_t i = start; i < shown; ++i) out << characters[i];
        out << "\n";
        start = end;
    }
    if (characters.empty()) out << "\n";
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
// uncertainties: ProcSpeedCalc (preempted inside its second), the nominal
// rate (a TSC, or a counter, off its nominal rate) or the kernel's figure (a
// calibration off, or a reference clock that is); empty when all agree.
std::string disagreement(const CpuInfo &info, const Measurement &clock) {
    using cpuprobe::decode::compare_rates;
    if (!clock.bracketed) return {};
    const cpuprobe::TscEstimate &measured = *clock.bracketed;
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
    if (clock.kernel) {
        const double ppm = cpuprobe::decode::declared_rate_ppm(clock.kernel->mhz);  // it keeps kHz too
        const auto c = compare_rates(clock.kernel->mhz, ppm, measured.mhz, measured.uncertainty_ppm);
        if (c.disagrees) {
            what.push_back("kernel by " + ppm_text(c.offset_ppm));
            why.push_back("its calibration, or the reference clock, off?");
        }
    }
    if (what.empty()) return {};
    if (what.size() == 1) return what[0] + " (" + why[0] + ")";
    std::string line = what[0];
    for (std::size_t i = 1; i < what.size(); ++i) line += ", " + what[i];
    return line;
}

// The clock the bracketed readings were taken against, as the rate's line
// names it.
const char *reference_phrase(Measurement::Reference reference) {
    switch (reference) {
        case Measurement::Reference::monotonic_raw: return "CLOCK_MONOTONIC_RAW";
        case Measurement::Reference::performance_counter:
        case Measurement::Reference::none: break;
    }
    return "the performance counter";
}

void clock_text(std::ostringstream &out, const CpuInfo &info, const Measurement &clock) {
    using Status = Measurement::Status;
    out << "TSC rate:            ";
    if (clock.bracketed) {
        const double ppm = clock.bracketed->uncertainty_ppm;
        out << fixed(clock.bracketed->mhz, 4) << " MHz +/-" << fixed(ppm, ppm < 10 ? 2 : 0) << " ppm, by "
            << reference_phrase(clock.reference) << "\n"
            << kIndent << "(the time-stamp counter's rate, not the core clock)\n";
    } else if (clock.reference == Measurement::Reference::monotonic_raw) {
        out << "unavailable (the TSC did not advance against CLOCK_MONOTONIC_RAW)\n";
    } else if (clock.status == Status::not_measured) {
        out << "not measured\n";
    } else if (clock.status == Status::unavailable) {
        out << "unavailable (no high-resolution performance counter)\n";
    } else {
        wrapped(out, {"unavailable", "(cpuprobe.dll's rdtsc is missing or stands still)"}, " ", "");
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
    if (clock.kernel) {
        out << "  kernel:            " << fixed(clock.kernel->mhz, 3) << " MHz (" << visible_text(clock.kernel->source)
            << ")\n";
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

std::string visible_text(const std::string &text) {
    std::string out;
    for (const std::string &c : visible_characters(text)) out += c;
    return out;
}

std::string text_report(const std::string &source, const CpuInfo &info, const Measurement &clock) {
    std::ostringstream out;
    out << "Source:              ";
    wrapped_text(out, source);
    out << "Vendor:              ";
    wrapped_text(out, info.vendor + " (" + info.vendor_id + ")");
    out << "Brand:               ";
    wrapped_text(out, info.brand.empty() ? "(not reported)" : info.brand);
    out << "Family/model/step:   ";
    if (info.family && info.model && info.stepping) {
        out << *info.family << " / " << *info.model << " / " << *info.stepping << "  (" << hex(*info.family, 2)
            << "h / " << hex(*info.model, 2) << "h)\n";
    } else {
        out << "unknown (no leaf 1)\n";
    }
    out << "Microarchitecture:   ";
    wrapped(out, name_phrases(info), " ", "");
    out << "Hypervisor:          ";
    if (info.hypervisor) {
        wrapped_text(out, *info.hypervisor);
    } else if (info.hypervisor_leaf_missing) {
        out << "present (leaf 0x40000000 is not in the dump)\n";
    } else if (info.hypervisor_present) {
        out << "present, unnamed (leaf 0x40000000 gives no vendor text)\n";
    } else {
        out << "none reported\n";
    }
    out << "Highest leaf:        0x" << hex(info.max_leaf, 8) << " basic, "
        << (info.max_extended_leaf ? "0x" + hex(info.max_extended_leaf, 8) : std::string("none")) << " extended\n";
    out << "Packages:            " << counted(info.packages, "", info.topology_basis) << "\n";
    out << "Cores:               " << counted(info.cores, " per package", info.topology_basis) << "\n";
    out << "Logical processors:  " << counted(info.logical_processors, " per package", info.topology_basis) << "\n";
    if (!info.unread_processors.empty()) {
        out << "Not read:            ";
        std::vector<std::string> items = number_ranges(info.unread_processors);
        for (size_t i = 0; i + 1 < items.size(); ++i) items[i] += ",";
        items.push_back("(out of the reading process's reach)");
        wrapped(out, items, " ", "");
    }
    if (!info.offline_processors.empty()) {
        out << "Offline:             ";
        std::vector<std::string> items = number_ranges(info.offline_processors);
        for (size_t i = 0; i + 1 < items.size(); ++i) items[i] += ",";
        items.push_back("(switched off, in no count)");
        wrapped(out, items, " ", "");
    }
    for (const CoreType &type : info.core_types) {
        out << "Core type:           ";
        wrapped(out,
                {type.type + ":", count_text(type.cores) + " cores,",
                 count_text(type.logical_processors) + " logical processors per package"},
                " ", "  ");
        out << "  its caches:        ";
        caches_text(out, type.caches);
    }
    out << "Caches:              ";
    caches_text(out, info.caches);
    out << "Features:            ";
    if (info.features.empty()) {
        out << "(none reported)\n";
    } else {
        wrapped(out, info.features, " ", "");
    }
    out << "Invariant TSC:       " << (info.invariant_tsc ? "yes" : "no") << "\n";
    clock_text(out, info, clock);
    for (size_t i = 0; i < info.warnings.size(); ++i) {
        out << (i ? kIndent : "Warnings:            ");
        wrapped(out, words(visible_text(info.warnings[i])), " ", "  ");
    }
    return out.str();
}

}  // namespace cpuprobe::report
