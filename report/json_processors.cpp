/*
 * Writes the processors as JSON objects in vector order under a "processors" key led by a comma.
 * An unknown APIC ID, package, die, core or core type is written as null. Each processor's caches
 * are listed as a cache index with an optional copy.
 */
#include "report/json_processors.h"

#include "report/json_values.h"
#include "report/report.h"

namespace cpuprobe::report {

std::string processors_json(const std::vector<ProcessorPlace> &processors) {
    std::string out = ", \"processors\": [";
    for (std::size_t i = 0; i < processors.size(); ++i) {
        const ProcessorPlace &p = processors[i];
        // Comma before every processor but the first.
        out += i ? ", " : "";
        out += "{\"number\": " + std::to_string(p.number) + ", \"read\": " + (p.read ? "true" : "false") +
               ", \"apic_id\": " + number_or_null(p.apic_id) + ", \"package\": " + number_or_null(p.package) +
               ", \"die\": " + number_or_null(p.die) + ", \"core\": " + number_or_null(p.core) +
               ", \"core_type\": " + (p.core_type ? json_string(*p.core_type) : "null") + ", \"caches\": [";
        // A processor with no caches gets "caches": [].
        for (std::size_t c = 0; c < p.caches.size(); ++c) {
            out += (c ? ", " : "") + std::string("{\"cache\": ") + std::to_string(p.caches[c].cache) +
                   ", \"copy\": " + number_or_null(p.caches[c].copy) + "}";
        }
        out += "]}";
    }
    return out + "]";
}

}  // namespace cpuprobe::report
