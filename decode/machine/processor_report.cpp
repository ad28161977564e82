/*
 * Builds one processor's report: identity first, since topology and cache decoding both take it,
 * each appending warnings to the report's list.
 */
#include "decode/machine/processor_report.h"

#include "decode/caches/processor_caches.h"

namespace cpuprobe::decode {

ProcessorReport report_processor(const CpuidView &cpu) {
    ProcessorReport report;
    report.identity = identify(cpu);
    report.topology = processor_topology(cpu, report.identity, report.warnings);
    report.caches = processor_caches(cpu, report.identity, report.warnings);
    return report;
}

}  // namespace cpuprobe::decode
