#include <cstdio>
#include <sstream>

#include "report.h"

namespace cpureport {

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

std::string json_report(const CpuInfo &info, const Measurement &clock) {
    std::ostringstream j;
    j << "{\n";
    j << "  \"vendor\": " << json_string(info.vendor) << ",\n";
    j << "  \"brand\": " << json_string(info.brand) << ",\n";
    j << "  \"family\": " << info.family << ",\n";
    j << "  \"model\": " << info.model << ",\n";
    j << "  \"stepping\": " << info.stepping << ",\n";
    j << "  \"hypervisor\": " << (info.hypervisor ? json_string(*info.hypervisor) : "null") << ",\n";
    j << "  \"max_leaf\": " << info.max_leaf << ",\n";
    j << "  \"max_extended_leaf\": " << info.max_extended_leaf << ",\n";
    j << "  \"logical_processors\": " << info.logical_processors << ",\n";
    j << "  \"invariant_tsc\": " << (info.invariant_tsc ? "true" : "false") << ",\n";
    j << "  \"caches\": [";
    for (size_t i = 0; i < info.caches.size(); ++i) {
        const Cache &c = info.caches[i];
        j << (i ? ",\n    " : "\n    ") << "{\"level\": " << c.level << ", \"type\": " << json_string(c.type)
          << ", \"size_bytes\": " << c.size_bytes << ", \"ways\": " << c.ways << ", \"line_bytes\": " << c.line_bytes
          << ", \"shared_by\": " << c.shared_by << "}";
    }
    j << (info.caches.empty() ? "],\n" : "\n  ],\n");
    j << "  \"features\": [";
    for (size_t i = 0; i < info.features.size(); ++i) j << (i ? ", " : "") << json_string(info.features[i]);
    j << "],\n";
    if (clock.tsc_mhz) {
        char number[32];
        std::snprintf(number, sizeof(number), "%.9g", static_cast<double>(*clock.tsc_mhz));  // round-trips a float
        j << "  \"tsc_mhz\": " << number << "\n";
    } else {
        j << "  \"tsc_mhz\": null\n";
    }
    j << "}\n";
    return j.str();
}

}  // namespace cpureport
