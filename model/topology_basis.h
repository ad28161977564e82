// Where a machine's counts of packages, cores and logical processors come
// from, best first. Every count is reported with its basis.
#pragma once

namespace cpuprobe {

enum class TopologyBasis {
    os,        // the operating system's placement of every logical processor it lists, read or not
    apic_ids,  // the APIC IDs of a dump that holds every logical processor its machine had
    declared,  // what one processor's topology leaves declare: 0x1F/0xB, 0x80000008, 0x8000001E
    maximum,   // parts without leaf 0xB: the maximum numbers of IDs of leaf 4 EAX[31:26] and leaf 1 EBX[23:16]
};

// "os", "apic_ids", "declared", "maximum": as the JSON report writes it.
constexpr const char *topology_basis_name(TopologyBasis basis) {
    switch (basis) {
        case TopologyBasis::os: return "os";
        case TopologyBasis::apic_ids: return "apic_ids";
        case TopologyBasis::declared: return "declared";
        case TopologyBasis::maximum: break;
    }
    return "maximum";
}

}  // namespace cpuprobe
