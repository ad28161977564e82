// What one logical processor says of itself, worked out once from its view
// and handed to everything that assembles the machine: who it is, where its
// topology leaves place it, and which caches it sees.
#pragma once

#include <string>
#include <vector>

#include "decode/caches/cache_report.h"
#include "decode/identity/identity.h"
#include "decode/topology/processor_topology.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

struct ProcessorReport {
    Identity identity;
    ProcessorTopology topology;
    std::vector<CacheReport> caches;
    // What its leaves announce that a dump left out, and what that leaves
    // unknown, a line each.
    std::vector<std::string> warnings;
};

ProcessorReport report_processor(const CpuidView &cpu);

}  // namespace cpuprobe::decode
