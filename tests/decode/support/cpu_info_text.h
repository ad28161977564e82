// A CpuInfo as text, every field, for comparing two decodings whole and
// for readable failure messages.
#pragma once

#include <sstream>
#include <string>

#include "model/cpu_info.h"

namespace cpuprobe_test {

inline std::string describe(const std::optional<unsigned> &n) { return n ? std::to_string(*n) : "-"; }

inline std::string describe(const std::optional<cpuprobe::TopologyBasis> &basis) {
    return basis ? cpuprobe::topology_basis_name(*basis) : "no basis";
}

inline std::string describe(const cpuprobe::Cache &c) {
    std::ostringstream out;
    out << "L" << c.level << " " << cpuprobe::cache_type_name(c.type) << " " << c.size_bytes / 1024 << " KB, ways "
        << describe(c.ways) << ", line " << describe(c.line_bytes) << ", shared by " << describe(c.shared_by) << ", x"
        << describe(c.instances);
    return out.str();
}

inline std::string describe(const cpuprobe::CpuInfo &info) {
    std::ostringstream out;
    out << info.vendor << " (" << info.vendor_id << ") " << info.brand << "; family " << describe(info.family)
        << " model " << describe(info.model) << " stepping " << describe(info.stepping) << "; hypervisor "
        << (info.hypervisor_present ? info.hypervisor.value_or("(unnamed)") : "-") << "; leaves " << info.max_leaf
        << "/" << info.max_extended_leaf << "; packages " << describe(info.packages) << ", cores "
        << describe(info.cores) << ", logical " << describe(info.logical_processors) << " ("
        << describe(info.topology_basis) << "), read " << info.processors_read << "\n";
    for (const auto &c : info.caches) out << "  " << describe(c) << "\n";
    for (const auto &t : info.core_types) {
        out << "  " << t.type << ": cores " << describe(t.cores) << ", logical " << describe(t.logical_processors)
            << " (" << describe(t.topology_basis) << ")\n";
        for (const auto &c : t.caches) out << "    " << describe(c) << "\n";
    }
    out << " ";
    for (const auto &f : info.features) out << " " << f;
    out << "; invariant TSC " << info.invariant_tsc << "\n";
    out << "  nominal TSC " << (info.tsc_nominal_mhz ? std::to_string(*info.tsc_nominal_mhz) : "-") << " MHz ("
        << info.tsc_nominal_source.value_or("-") << "); base " << describe(info.base_mhz) << ", max "
        << describe(info.max_mhz) << ", bus " << describe(info.bus_mhz) << " MHz\n";
    out << "  uarch " << info.uarch.value_or("-") << ", codename " << info.codename.value_or("-");
    for (const auto &t : info.core_types) out << "; " << t.type << " " << t.uarch.value_or("-");
    out << "\n";
    return out.str();
}

}  // namespace cpuprobe_test
