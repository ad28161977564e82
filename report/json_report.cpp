#include <cmath>
#include <cstdio>
#include <sstream>

#include "report/json_details.h"
#include "report/json_processors.h"
#include "report/report.h"
#include "report/utf8_text.h"

namespace cpuprobe::report {
namespace {

using cpuprobe::Cache;
using cpuprobe::cache_type_name;
using cpuprobe::CoreType;
using cpuprobe::CpuInfo;
using cpuprobe::TopologyBasis;

template <typename T>
std::string number_or_null(const std::optional<T> &value) {
    return value ? std::to_string(*value) : "null";
}

std::string string_or_null(const std::optional<std::string> &value) { return value ? json_string(*value) : "null"; }

std::string basis_or_null(const std::optional<TopologyBasis> &basis) {
    return basis ? json_string(cpuprobe::topology_basis_name(*basis)) : "null";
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
        out += "{\"type\": " + json_string(t.type) + ", \"uarch\": " + string_or_null(t.uarch) +
               ", \"cores\": " + number_or_null(t.cores) +
               ", \"logical_processors\": " + number_or_null(t.logical_processors) +
               ", \"topology_basis\": " + basis_or_null(t.topology_basis) + ", \"caches\": " + caches_json(t.caches) +
               "}";
    }
    return out + "]";
}

}  // namespace

std::string located(unsigned line, const std::string &message, const std::string &file) {
    const std::string on_line = line ? std::to_string(line) + ": " + message : message;
    return file.empty() ? on_line : file + ":" + (line ? "" : " ") + on_line;
}

std::string error_json(const std::string &source, const std::string &error) {
    return "{\"source\": " + json_string(source) + ", \"error\": " + json_string(error) + "}\n";
}

std::string json_string(const std::string &text) {
    const auto escape = [](uint32_t code_point) {
        char escaped[8];
        std::snprintf(escaped, sizeof(escaped), "\\u%04x", static_cast<unsigned>(code_point));
        return std::string(escaped);
    };
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        uint32_t code_point = 0;
        const std::size_t length = utf8_character(text, at, code_point);
        if (length == 0) {  // a byte that is no UTF-8: read as Latin-1, always escaped
            out += escape(static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        if (code_point == '"' || code_point == '\\') {
            out += '\\';
            out += text[at];
        } else if (is_control(code_point)) {
            out += escape(code_point);
        } else {
            out.append(text, at, length);  // valid UTF-8 as it is
        }
        at += length;
    }
    return out + "\"";
}

std::string json_report(const std::string &source, const CpuInfo &info, const Measurement &clock,
                        const std::vector<std::string> &warnings) {
    std::ostringstream j;
    j << "{\"source\": " << json_string(source);
    // The dump's own first, then what decoding could not tell.
    std::vector<std::string> all = warnings;
    all.insert(all.end(), info.warnings.begin(), info.warnings.end());
    j << ", \"warnings\": [";
    for (size_t i = 0; i < all.size(); ++i) j << (i ? ", " : "") << json_string(all[i]);
    j << "]";
    j << ", \"vendor\": " << json_string(info.vendor);
    j << ", \"vendor_id\": " << json_string(info.vendor_id);
    j << ", \"brand\": " << json_string(info.brand);
    j << ", \"uarch\": " << string_or_null(info.uarch) << ", \"codename\": " << string_or_null(info.codename);
    j << ", \"family\": " << number_or_null(info.family) << ", \"model\": " << number_or_null(info.model)
      << ", \"stepping\": " << number_or_null(info.stepping);
    j << ", \"hypervisor\": " << (info.hypervisor ? json_string(*info.hypervisor) : "null");
    j << ", \"hypervisor_present\": " << (info.hypervisor_present ? "true" : "false");
    j << ", \"max_leaf\": " << info.max_leaf << ", \"max_extended_leaf\": " << info.max_extended_leaf;
    j << ", \"packages\": " << number_or_null(info.packages);
    j << ", \"cores\": " << number_or_null(info.cores);
    j << ", \"logical_processors\": " << number_or_null(info.logical_processors);
    j << ", \"topology_basis\": " << basis_or_null(info.topology_basis);
    j << ", \"processors_read\": " << info.processors_read;
    j << ", \"offline_processors\": [";
    for (size_t i = 0; i < info.offline_processors.size(); ++i) j << (i ? ", " : "") << info.offline_processors[i];
    j << "]";
    j << ", \"core_types\": " << core_types_json(info.core_types);
    j << ", \"caches\": " << caches_json(info.caches);
    j << processors_json(info.processors);
    j << ", \"features\": [";
    for (size_t i = 0; i < info.features.size(); ++i) j << (i ? ", " : "") << json_string(info.features[i]);
    j << "]";
    j << ", \"invariant_tsc\": " << (info.invariant_tsc ? "true" : "false");
    j << details_json(info.details);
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
    j << ", \"tsc_reference\": "
      << (clock.bracketed && clock.reference != Measurement::Reference::none
              ? json_string(Measurement::reference_clock_name(clock.reference))
              : "null");
    std::optional<double> kernel_mhz;
    if (clock.kernel) kernel_mhz = clock.kernel->mhz;
    j << ", \"tsc_kernel_mhz\": " << double_or_null(kernel_mhz, "%.10g");
    j << ", \"tsc_kernel_source\": " << (clock.kernel ? json_string(clock.kernel->source) : "null");
    j << ", \"tsc_nominal_mhz\": " << double_or_null(info.tsc_nominal_mhz, "%.10g");
    j << ", \"tsc_nominal_source\": " << (info.tsc_nominal_source ? json_string(*info.tsc_nominal_source) : "null");
    j << ", \"base_mhz\": " << number_or_null(info.base_mhz);
    j << ", \"max_mhz\": " << number_or_null(info.max_mhz);
    j << ", \"bus_mhz\": " << number_or_null(info.bus_mhz);
    j << "}\n";
    return j.str();
}

}  // namespace cpuprobe::report
