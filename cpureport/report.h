// The two report formats, built from decoded information only.
#pragma once

#include <optional>
#include <string>

#include "cpu_info.h"

namespace cpureport {

using cpuprobe::decode::Cache;
using cpuprobe::decode::CpuInfo;

struct Measurement {
    // The TSC rate in MHz; empty when not measured or when the library
    // answered 0.0 (no high-resolution performance counter).
    std::optional<float> tsc_mhz;
    bool attempted = false;  // false with --no-clock
};

std::string text_report(const CpuInfo &info, const Measurement &clock);
// One line of JSON: a JSON Lines record. `source` names where the answers came from.
std::string json_report(const std::string &source, const CpuInfo &info, const Measurement &clock);

// A JSON string literal. Bytes outside printable ASCII become \u00XX escapes
// (read as Latin-1), so any register content yields valid JSON.
std::string json_string(const std::string &text);

}  // namespace cpureport
