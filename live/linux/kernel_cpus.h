// Which logical processors the kernel has and where it places each, from
// sysfs (Documentation/ABI/stable/sysfs-devices-system-cpu,
// Documentation/admin-guide/cputopology.rst):
//   <root>/present, <root>/online          lists of processor numbers
//   <root>/cpuN/topology/physical_package_id, die_id, core_id
// `possible` is not read: it counts the slots a hot-plug could fill, which
// hold no processor until then.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/machine.h"

namespace cpuprobe::live {

// Where sysfs keeps them on every Linux system.
inline constexpr char kSysfsCpus[] = "/sys/devices/system/cpu";

struct KernelCpus {
    std::vector<unsigned> online;   // ascending: the processors that run
    std::vector<unsigned> offline;  // ascending: present but switched off
    // Group 0 (Linux has no processor groups), the package, die and core of
    // each online processor whose topology the kernel gives; a processor
    // with an ID it gives as -1 (unknown) or not at all is left out. die_id
    // came with Linux 5.2: without it the die is unknown.
    std::map<unsigned, Placement> placement;
};

// Empty when `root`/online cannot be read or is no list. A `present` that
// cannot be read leaves `offline` empty.
std::optional<KernelCpus> read_kernel_cpus(const std::string &root = kSysfsCpus);

}  // namespace cpuprobe::live
