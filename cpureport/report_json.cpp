#include <cmath>
#include <cstdio>
#include <sstream>

#include "report.h"

namespace cpureport {
namespace {

using cpuprobe::decode::Cache;
using cpuprobe::decode::cache_type_name;
using cpuprobe::decode::CoreType;
using cpuprobe::decode::CpuInfo;

template <typename T>
std::string number_or_null(const std::optional<T> &value) {
    return value ? std::to_string(*value) : "null";
}

// A double to the digits given, or null: JSON has no nan or inf.
std::string double_or_null(const std::optional<double> &value, const char *format) {
    if (!value || !std::isfinite(*value)) return "null";
    char number[32];
    std::snprintf(number, sizeof(number), format, *value);
    return number;
}

std::string caches_json(const std::vector<Cache> &caches) {
    std::string out = "[";
    for (size_t i = 0; i < caches.size(); ++i) {
        const Cache &c = caches[i];
        out += (i ? ", " : "");
        out += "{\"level\": " + std::to_string(c.level) + ", \"type\": " + json_string(cache_type_name(c.type)) +
               ", \"size_kb\": " + std::to_string(c.size_bytes / 1024) + ", \"ways\": " + number_or_null(c.ways) +
               ", \"line_bytes\": " + number_or_null(c.line_bytes) + ", \"shared_by\": " + number_or_null(c.shared_by) +
               ", \"instances\": " + number_or_null(c.instances) + "}";
    }
    return out + "]";
}

std::string core_types_json(const std::vector<CoreType> &types) {
    std::string out = "[";
    for (size_t i = 0; i < types.size(); ++i) {
        const CoreType &t = types[i];
        out += (i ? ", " : "");
        out += "{\"type\": " + json_string(t.type) + ", \"cores\": " + number_or_null(t.cores) +
               ", \"logical_processors\": " + number_or_null(t.logical_processors) +
               ", \"caches\": " + caches_json(t.caches) + "}";
    }
    return out + "]";
}

}  // namespace

std::string json_string(const std::string &text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c >= 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", c);
            out += escape;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string json_report(const std::string &source, const CpuInfo &info, const Measurement &clock,
                        const std::vector<std::string> &warnings) {
    std::ostringstream j;
    j << "{\"source\": " << json_string(source);
    j << ", \"warnings\": [";
    for (size_t i = 0; i < warnings.size(); ++i) j << (i ? ", " : "") << json_string(warnings[i]);
    j << "]";
    j << ", \"vendor\": " << json_string(info.vendor);
    j << ", \"vendor_id\": " << json_string(info.vendor_id);
    j << ", \"brand\": " << json_string(info.brand);
    j << ", \"family\": " << info.family << ", \"model\": " << info.model << ", \"stepping\": " << info.stepping;
    j << ", \"hypervisor\": " << (info.hypervisor ? json_string(*info.hypervisor) : "null");
    j << ", \"max_leaf\": " << info.max_leaf << ", \"max_extended_leaf\": " << info.max_extended_leaf;
    j << ", \"packages\": " << number_or_null(info.packages);
    j << ", \"cores\": " << number_or_null(info.cores);
    j << ", \"logical_processors\": " << number_or_null(info.logical_processors);
    j << ", \"core_types\": " << core_types_json(info.core_types);
    j << ", \"caches\": " << caches_json(info.caches);
    j << ", \"features\": [";
    for (size_t i = 0; i < info.features.size(); ++i) j << (i ? ", " : "") << json_string(info.features[i]);
    j << "]";
    j << ", \"invariant_tsc\": " << (info.invariant_tsc ? "true" : "false");
    // JSON has no nan or inf: a rate that is not a finite number is no rate.
    if (clock.status == Measurement::Status::measured && std::isfinite(clock.mhz)) {
        char number[32];
        std::snprintf(number, sizeof(number), "%.9g", static_cast<double>(clock.mhz));  // round-trips a float
        j << ", \"tsc_mhz\": " << number;
    } else {
        j << ", \"tsc_mhz\": null";
    }
    std::optional<double> robust_mhz, robust_ppm;
    if (clock.bracketed) {
        robust_mhz = clock.bracketed->mhz;
        robust_ppm = clock.bracketed->uncertainty_ppm;
    }
    j << ", \"tsc_robust_mhz\": " << double_or_null(robust_mhz, "%.10g");  // sub-ppm digits at GHz rates
    j << ", \"tsc_robust_ppm\": " << double_or_null(robust_ppm, "%.3g");
    j << ", \"tsc_nominal_mhz\": " << double_or_null(info.tsc_nominal_mhz, "%.10g");
    j << ", \"tsc_nominal_source\": " << (info.tsc_nominal_source ? json_string(*info.tsc_nominal_source) : "null");
    j << ", \"base_mhz\": " << number_or_null(info.base_mhz);
    j << ", \"max_mhz\": " << number_or_null(info.max_mhz);
    j << ", \"bus_mhz\": " << number_or_null(info.bus_mhz);
    j << "}\n";
    return j.str();
}

}  // namespace cpureport
