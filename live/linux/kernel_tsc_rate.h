// The kernel's own figure for the TSC's rate (its tsc_khz), where it says
// it: a sysfs file some kernels add, else the lines arch/x86/kernel/tsc.c
// logs at boot (pr_fmt "tsc: "):
//   "Refined TSC clocksource calibration: %lu.%03lu MHz"  the later, finer
//       calibration against a reference timer, which replaces the first
//   "Detected %lu.%03lu MHz TSC"        at boot, where the TSC's rate differs
//                                        from the processor's
//   "Detected %lu.%03lu MHz processor"  at boot; the TSC's rate too when no
//                                        line above follows
// The kernel log is read through /dev/kmsg, which needs root (or
// CAP_SYSLOG) where dmesg_restrict is set, and keeps the boot lines only
// until newer messages push them out of its buffer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/clock_measurement.h"

namespace cpuprobe::live {

// The sources, as the reports name them (docs/cpureport.md).
inline constexpr char kFromSysfs[] = "sysfs tsc_freq_khz";
inline constexpr char kFromRefined[] = "kernel log: refined calibration";
inline constexpr char kFromDetectedTsc[] = "kernel log: detected TSC";
inline constexpr char kFromDetectedProcessor[] = "kernel log: detected processor";

// /sys/devices/system/cpu/cpu0/tsc_freq_khz's text: a number of kHz.
std::optional<KernelTscRate> tsc_rate_from_khz_file(std::string_view text);

// The kernel log's messages, without their prefixes: the best figure they
// hold, in the order above (the last of each kind).
std::optional<KernelTscRate> tsc_rate_from_kernel_log(const std::vector<std::string> &messages);

// The messages of /dev/kmsg's records ("6,120,519,-;tsc: Detected ...");
// empty when it cannot be read.
std::vector<std::string> read_kernel_log(const std::string &path = "/dev/kmsg");

// The sysfs file where there is one, else the kernel log; empty when
// neither tells.
std::optional<KernelTscRate> kernel_tsc_rate();

}  // namespace cpuprobe::live
