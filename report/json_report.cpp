#include <cstdio>
#include <sstream>

#include "report/json_details.h"
#include "report/json_values.h"
#include "report/report.h"
#include "report/utf8_text.h"

namespace cpuprobe::report {
namespace {

using cpuprobe::Cache;
using cpuprobe::cache_type_name;
using cpuprobe::CoreType;
using cpuprobe::CpuInfo;
using cpuprobe::TopologyBasis;

// An absent string becomes the JSON literal null, not an empty string.
std::string string_or_null(const std::optional<std::string> &value) { return value ? json_string(*value) : "null"; }

std::string basis_or_null(const std::optional<TopologyBasis> &basis) {
    return basis ? json_string(cpuprobe::topology_basis_name(*basis)) : "null";
}

std::string strings_json(const std::vector<std::string> &items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + json_string(items[i]);
    return out + "]";
}

// A leaf number as the vendors' documents write it: "0x0000000d".
std::string leaf_hex(uint32_t leaf) {
    // The output needs eleven bytes here: 0x, eight digits and the NUL.
    char text[16];
    // Pads to eight lowercase hex digits: leaf 7 prints 0x00000007 and 0x80000008 already uses all
    // eight.
    std::snprintf(text, sizeof(text), "0x%08x", static_cast<unsigned>(leaf));
    return json_string(text);
}

// The keys every record starts with, error records too.
std::string origin_keys(const Origin &origin) {
    // Leaves the object open; each caller appends its own keys and closes it.
    return "{\"schema_version\": " + std::to_string(kJsonSchemaVersion) +
           ", \"decoder_version\": " + json_string(origin.decoder_version) +
           ", \"source\": " + json_string(origin.source) + ", \"file\": " + string_or_null(origin.file) +
           ", \"machine\": " + string_or_null(origin.machine);
}

// {"line": ..., "reason": ..., "file": ...}: a line or file that is not
// known is null; `decoding` is said of warnings only.
std::string problem_json(const Problem &p, bool with_kind) {
    // Zero stands for an unknown line and an empty string for an unknown file: {0, reason, "",
    // ...} writes null for both.
    std::string out = "{\"line\": " + (p.line ? std::to_string(p.line) : std::string("null")) +
                      ", \"reason\": " + json_string(p.reason) +
                      ", \"file\": " + (p.file.empty() ? std::string("null") : json_string(p.file));
    // error_json passes false, so error objects carry no decoding key.
    if (with_kind) out += std::string(", \"decoding\": ") + (p.decoding ? "true" : "false");
    return out + "}";
}

std::string caches_json(const std::vector<Cache> &caches) {
    std::string out = "[";
    for (size_t i = 0; i < caches.size(); ++i) {
        const Cache &c = caches[i];
        out += (i ? ", " : "");
        // size_kb is integer division that truncates: 1536 bytes gives 1.
        out += "{\"level\": " + std::to_string(c.level) + ", \"type\": " + json_string(cache_type_name(c.type)) +
               ", \"size_kb\": " + std::to_string(c.size_bytes / 1024) + ", \"ways\": " + number_or_null(c.ways) +
               ", \"line_bytes\": " + number_or_null(c.line_bytes) + ", \"shared_by\": " + number_or_null(c.shared_by) +
               ", \"instances\": " + number_or_null(c.instances) + ", \"core_types\": " + strings_json(c.core_types) +
               "}";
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

std::string error_json(const Origin &origin, const Problem &error) {
    // Closes the object opened by origin_keys and ends with a newline, the same as a full record.
    return origin_keys(origin) + ", \"error\": " + problem_json(error, false) + "}\n";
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
        // A quote or a backslash is a single byte, so text[at] is the whole character and copying
        // that one byte after the backslash is enough.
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

// Writes the whole record as one object. The caller's problems come first, then each entry of
// info.warnings as a Problem with no line or file and decoding set to true.
std::string json_report(const Origin &origin, const CpuInfo &info, const Measurement &clock,
                        const std::vector<Problem> &problems) {
    std::ostringstream j;
    j << origin_keys(origin);
    // The dump's own first, then what decoding could not tell.
    std::vector<Problem> all = problems;
    for (const std::string &w : info.warnings) all.push_back({0, w, {}, true});
    j << ", \"warnings\": [";
    for (size_t i = 0; i < all.size(); ++i) j << (i ? ", " : "") << problem_json(all[i], true);
    j << "]";
    j << ", \"vendor\": " << json_string(info.vendor);
    j << ", \"vendor_id\": " << json_string(info.vendor_id);
    j << ", \"brand\": " << json_string(info.brand);
    j << ", \"uarch\": " << string_or_null(info.uarch) << ", \"codename\": " << string_or_null(info.codename);
    j << ", \"family\": " << number_or_null(info.family) << ", \"model\": " << number_or_null(info.model)
      << ", \"stepping\": " << number_or_null(info.stepping);
    j << ", \"hypervisor\": " << string_or_null(info.hypervisor);
    j << ", \"hypervisor_present\": " << (info.hypervisor_present ? "true" : "false");
    // Both leaf maxima are written twice, once as a decimal number and once as a hex string.
    j << ", \"max_leaf\": " << info.max_leaf << ", \"max_leaf_hex\": " << leaf_hex(info.max_leaf);
    j << ", \"max_extended_leaf\": " << info.max_extended_leaf
      << ", \"max_extended_leaf_hex\": " << leaf_hex(info.max_extended_leaf);
    j << ", \"packages\": " << number_or_null(info.packages);
    j << ", \"cores\": " << number_or_null(info.cores);
    j << ", \"logical_processors\": " << number_or_null(info.logical_processors);
    j << ", \"topology_basis\": " << basis_or_null(info.topology_basis);
    j << ", \"processors_read\": " << info.processors_read;
    j << ", \"offline_processors\": [";
    // Offline processor numbers go out as bare numbers, comma-separated, with no null handling.
    for (size_t i = 0; i < info.offline_processors.size(); ++i) j << (i ? ", " : "") << info.offline_processors[i];
    j << "]";
    j << ", \"core_types\": " << core_types_json(info.core_types);
    j << ", \"caches\": " << caches_json(info.caches);
    j << ", \"features\": " << strings_json(info.features);
    j << ", \"invariant_tsc\": " << (info.invariant_tsc ? "true" : "false");
    // details_json starts with a comma, so it is appended directly after the previous key.
    j << details_json(info.details);
    // JSON has no nan or inf: a rate that is not a finite number is no rate.
    std::optional<double> tsc_mhz;
    // Only the measured status gives a tsc_mhz; any other status writes null even when mhz holds a
    // value.
    if (clock.status == Measurement::Status::measured) tsc_mhz = clock.mhz;
    j << ", \"tsc_mhz\": " << real_or_null(tsc_mhz, "%.9g");  // round-trips a float
    std::optional<double> robust_mhz, robust_ppm;
    if (clock.bracketed) {
        robust_mhz = clock.bracketed->mhz;
        robust_ppm = clock.bracketed->uncertainty_ppm;
    }
    j << ", \"tsc_robust_mhz\": " << real_or_null(robust_mhz, "%.10g");  // sub-ppm digits at GHz rates
    j << ", \"tsc_robust_ppm\": " << real_or_null(robust_ppm, "%.3g");
    // The reference is named only when a bracketed estimate exists and its reference is not none;
    // otherwise it is null.
    j << ", \"tsc_reference\": "
      << (clock.bracketed && clock.reference != Measurement::Reference::none
              ? json_string(Measurement::reference_clock_name(clock.reference))
              : "null");
    std::optional<double> kernel_mhz;
    if (clock.kernel) kernel_mhz = clock.kernel->mhz;
    j << ", \"tsc_kernel_mhz\": " << real_or_null(kernel_mhz, "%.10g");
    j << ", \"tsc_kernel_source\": " << (clock.kernel ? json_string(clock.kernel->source) : "null");
    j << ", \"tsc_nominal_mhz\": " << real_or_null(info.tsc_nominal_mhz, "%.10g");
    j << ", \"tsc_nominal_source\": " << string_or_null(info.tsc_nominal_source);
    // Leaf 0x16 gives whole MHz; they are rates, and every rate is a real number.
    const auto whole_mhz = [](const std::optional<unsigned> &mhz) {
        // Converts the whole-MHz integer to a double so it passes through real_or_null like the
        // other rates; %.0f prints 3600 as 3600.
        return real_or_null(mhz ? std::optional<double>(*mhz) : std::nullopt, "%.0f");
    };
    j << ", \"base_mhz\": " << whole_mhz(info.base_mhz);
    j << ", \"max_mhz\": " << whole_mhz(info.max_mhz);
    j << ", \"bus_mhz\": " << whole_mhz(info.bus_mhz);
    // Closes the object opened by origin_keys and ends the record with a newline.
    j << "}\n";
    return j.str();
}

}  // namespace cpuprobe::report
