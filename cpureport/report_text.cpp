#include <cstdio>
#include <sstream>

#include "report.h"

namespace cpureport {
namespace {

constexpr size_t kWidth = 78;
constexpr const char *kIndent = "                     ";  // aligns with the values

std::string hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08x", value);
    return text;
}

std::string size_text(uint64_t bytes) {
    if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
    return std::to_string(bytes / 1024) + " KiB";
}

std::string count_text(const std::optional<unsigned> &n) { return n ? std::to_string(*n) : "unknown"; }

std::string cache_text(const Cache &c) {
    using cpuprobe::decode::CacheType;
    const char *kind = c.type == CacheType::data ? "d" : c.type == CacheType::instruction ? "i" : "";
    std::string text = "L" + std::to_string(c.level) + kind + " " + size_text(c.size_bytes);
    if (c.ways) text += ", " + (*c.ways ? std::to_string(*c.ways) + "-way" : std::string("fully associative"));
    if (c.line_bytes) text += ", " + std::to_string(*c.line_bytes) + "-byte lines";
    if (c.shared_by) text += ", shared by " + std::to_string(*c.shared_by);
    if (c.instances) text += ", " + std::to_string(*c.instances) + (*c.instances == 1 ? " instance" : " instances");
    return text;
}

void wrapped(std::ostringstream &out, const std::vector<std::string> &words) {
    size_t column = std::string(kIndent).size();
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0 && column + 1 + words[i].size() > kWidth) {
            out << "\n" << kIndent;
            column = std::string(kIndent).size();
        } else if (i > 0) {
            out << ' ';
            ++column;
        }
        out << words[i];
        column += words[i].size();
    }
    out << "\n";
}

}  // namespace

std::string text_report(const CpuInfo &info, const Measurement &clock) {
    std::ostringstream out;
    out << "Vendor:              " << info.vendor << " (" << info.vendor_id << ")\n";
    out << "Brand:               " << (info.brand.empty() ? "(not reported)" : info.brand) << "\n";
    out << "Family/model/step:   " << info.family << " / " << info.model << " / " << info.stepping << "  ("
        << hex32(info.family).substr(8) << "h / " << hex32(info.model).substr(8) << "h)\n";
    out << "Hypervisor:          " << (info.hypervisor ? *info.hypervisor : "none reported") << "\n";
    out << "Highest leaf:        " << hex32(info.max_leaf) << " basic, "
        << (info.max_extended_leaf ? hex32(info.max_extended_leaf) : "none") << " extended\n";
    out << "Packages:            " << count_text(info.packages) << "\n";
    out << "Cores:               " << count_text(info.cores) << " per package\n";
    out << "Logical processors:  " << count_text(info.logical_processors) << " per package\n";
    out << "Caches:              ";
    if (info.caches.empty()) out << "(not reported)\n";
    for (size_t i = 0; i < info.caches.size(); ++i) out << (i ? kIndent : "") << cache_text(info.caches[i]) << "\n";
    out << "Features:            ";
    wrapped(out, info.features);
    out << "Invariant TSC:       " << (info.invariant_tsc ? "yes" : "no") << "\n";
    out << "TSC rate:            ";
    if (clock.tsc_mhz) {
        char number[32];
        std::snprintf(number, sizeof(number), "%.3f MHz", static_cast<double>(*clock.tsc_mhz));
        out << number << "\n" << kIndent << "(the time-stamp counter's rate, not the momentary core clock)\n";
    } else if (clock.attempted) {
        out << "unavailable (no high-resolution performance counter)\n";
    } else {
        out << "not measured\n";
    }
    return out.str();
}

}  // namespace cpureport
