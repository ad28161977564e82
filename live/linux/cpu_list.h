// The kernel's lists of logical processors, as sysfs prints them
// (/sys/devices/system/cpu/online: "0-3,5,7-8"; Documentation/admin-guide/
// cputopology.rst), read into numbers.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace cpuprobe::live {

// Linux's largest configuration (NR_CPUS, arch/x86/Kconfig) is 8192 logical
// processors; a number beyond it is not a processor number.
constexpr unsigned kMaxCpuNumber = 8191;

// The numbers in ascending order, each once. A blank list (a line end
// alone: no offline processors) is empty; anything but comma-separated
// numbers and ranges "a-b" with a <= b <= kMaxCpuNumber is no list.
std::optional<std::vector<unsigned>> parse_cpu_list(std::string_view text);

}  // namespace cpuprobe::live
