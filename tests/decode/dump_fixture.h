// Recorded dumps as CPUID sources.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dump_reader.h"
#include "recorded_dumps.h"

namespace cpuprobe_test {

// The whole dump; a failure to read it fails the test that asked.
inline cpuprobe::decode::MachineDump load_machine(const char *text) {
    cpuprobe::decode::MachineDump machine;
    cpuprobe::decode::DumpError error;
    EXPECT_TRUE(cpuprobe::decode::read_dump(text, machine, error)) << "line " << error.line << ": " << error.message;
    return machine;
}

// Its first logical processor.
inline cpuprobe::decode::RecordedCpuid load_dump(const char *text) {
    auto machine = load_machine(text);
    return machine.processors.empty() ? cpuprobe::decode::RecordedCpuid{} : machine.processors.front().cpuid;
}

// The value of a "#   key: value" comment line of a dump.
inline std::string dump_comment(const std::string &text, const std::string &key) {
    const std::string marker = "#   " + key + ": ";
    const auto start = text.find(marker);
    if (start == std::string::npos) return {};
    const auto value = start + marker.size();
    return text.substr(value, text.find('\n', value) - value);
}

}  // namespace cpuprobe_test
