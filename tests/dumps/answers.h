// What the dump format tests ask of a file that reads: its processors'
// numbers and answers, and its warnings as "FILE:LINE: message".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dumps/dump_file.h"
#include "dumps/reader.h"

namespace cpuprobe_test {

// Reads `text`, failing the test with the refusal where it does not read.
inline cpuprobe::dumps::DumpFile read_or_fail(const std::string &text) {
    cpuprobe::dumps::DumpFile file;
    cpuprobe::dumps::DumpProblem error;
    EXPECT_TRUE(cpuprobe::dumps::read_dump_file(text, file, error)) << error.line << ": " << error.message;
    return file;
}

// The refusal of `text`, as "LINE: message"; empty where it reads.
inline std::string refusal_of(const std::string &text) {
    cpuprobe::dumps::DumpFile file;
    cpuprobe::dumps::DumpProblem error;
    if (cpuprobe::dumps::read_dump_file(text, file, error)) return {};
    EXPECT_TRUE(file.machines.empty()) << "nothing of a refused file is kept";
    return std::to_string(error.line) + ": " + error.message;
}

inline std::vector<unsigned> numbers_of(const cpuprobe::Machine &machine) {
    std::vector<unsigned> numbers;
    for (const auto &p : machine.processors) numbers.push_back(p.number);
    return numbers;
}

inline std::size_t answer_count(const cpuprobe::Machine &machine) {
    std::size_t n = 0;
    for (const auto &p : machine.processors) n += p.cpuid.answers().size();
    return n;
}

// "pu3:12: message", "12: message": where each warning is, and what it says.
inline std::vector<std::string> warnings_of(const cpuprobe::dumps::DumpedMachine &machine) {
    std::vector<std::string> all;
    for (const auto &w : machine.warnings) {
        all.push_back((w.file.empty() ? "" : w.file + ":") + std::to_string(w.line) + ": " + w.message);
    }
    return all;
}

}  // namespace cpuprobe_test
