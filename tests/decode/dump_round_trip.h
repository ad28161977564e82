// A dump written back in our own format, and the comparison of two dumps:
// what the reader tests and the fuzzer use to show that whatever reads comes
// back the same.
#pragma once

#include <string>

#include "dump/machine_dump.h"
#include "dump/writer.h"

namespace cpuprobe_test {

// Every answer of every section, each section under its own number.
inline std::string write_own_dump(const cpuprobe::decode::MachineDump &dump) {
    std::string text;
    for (const auto &processor : dump.processors) {
        text += cpuprobe::decode::format_section_line(processor.number) + "\n";
        for (const auto &[key, registers] : processor.cpuid.answers()) {
            text += cpuprobe::decode::format_leaf_line({key.first, key.second, registers}) + "\n";
        }
    }
    return text;
}

// Empty when both hold the same sections with the same answers; otherwise
// the first difference.
inline std::string dump_difference(const cpuprobe::decode::MachineDump &a, const cpuprobe::decode::MachineDump &b) {
    if (a.processors.size() != b.processors.size()) {
        return std::to_string(a.processors.size()) + " sections against " + std::to_string(b.processors.size());
    }
    for (std::size_t i = 0; i < a.processors.size(); ++i) {
        const auto &x = a.processors[i];
        const auto &y = b.processors[i];
        if (x.number != y.number) return "section " + std::to_string(i) + " is numbered differently";
        if (x.cpuid.answers() != y.cpuid.answers()) return "section " + std::to_string(i) + " answers differently";
    }
    return {};
}

}  // namespace cpuprobe_test
