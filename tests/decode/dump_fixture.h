// Recorded dumps as CpuidSources.
#pragma once

#include <gtest/gtest.h>

#include "cpuid_source.h"
#include "recorded_dumps.h"

namespace cpureport_test {

inline cpureport::RecordedCpuid load_dump(const char *text) {
    cpureport::RecordedCpuid cpu;
    std::string error;
    EXPECT_TRUE(cpureport::RecordedCpuid::parse(text, cpu, error)) << error;
    return cpu;
}

// The value of a "#   key: value" comment line of a dump.
inline std::string dump_comment(const std::string &text, const std::string &key) {
    const std::string marker = "#   " + key + ": ";
    const auto start = text.find(marker);
    if (start == std::string::npos) return {};
    const auto value = start + marker.size();
    return text.substr(value, text.find('\n', value) - value);
}

}  // namespace cpureport_test
