// What the dump tests build their files from and check them by: leaves 0
// and 1 of one Intel processor (leaf 0 reaching 0Dh) and its leaf 2 in each
// format, and the reading and checks several tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "dumps/reader.h"
#include "fixtures.h"

namespace cpuprobe_test {

inline const std::string kOwnLeaf0 = "CPUID 00000000.0: 0000000d 756e6547 6c65746e 49656e69\n";
inline const std::string kOwnLeaf1 = "CPUID 00000001.0: 000a0671 07080800 fffa3203 1f8bfbff\n";
inline const std::string kRegisterLeaf0 = "CPUID 00000000: 0000000D-756E6547-6C65746E-49656E69\n";
inline const std::string kRegisterLeaf1 = "CPUID 00000001: 000A0671-07080800-FFFA3203-1F8BFBFF\n";
inline const std::string kRegisterLeaf2 = "CPUID 00000002: 00FEFF01-000000F0-00000000-00000000\n";
inline const std::string kLibcpuidLeaf0 = "basic_cpuid[0]=0000000d 756e6547 6c65746e 49656e69\n";
inline const std::string kLibcpuidLeaf1 = "basic_cpuid[1]=000a0671 07080800 fffa3203 1f8bfbff\n";

// Leaf `leaf`, subleaf 0, in our own format with `eax` and the rest of
// leaf 0's answer: the first leaf of any range.
inline std::string own_line(uint32_t leaf, uint32_t eax) {
    char line[80];
    std::snprintf(line, sizeof(line), "CPUID %08x.0: %08x 756e6547 6c65746e 49656e69\n", leaf, eax);
    return line;
}

inline std::string replace_all(std::string text, const std::string &from, const std::string &to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A file of any number of machines, read; a refusal fails the calling test.
inline cpuprobe::dumps::DumpFile read_file(const std::string &text) {
    cpuprobe::dumps::DumpFile file;
    cpuprobe::dumps::DumpProblem error;
    EXPECT_TRUE(cpuprobe::dumps::read_dump_file(text, file, error)) << "line " << error.line << ": " << error.message;
    return file;
}

// The one warning a read gave, on `line`.
inline void expect_one_warning(const DumpRead &got, unsigned line, const std::string &says) {
    ASSERT_TRUE(got.ok) << got.error.message;
    ASSERT_EQ(got.warnings.size(), 1u);
    EXPECT_EQ(got.warnings[0].line, line) << got.warnings[0].message;
    EXPECT_NE(got.warnings[0].message.find(says), std::string::npos) << got.warnings[0].message;
}

}  // namespace cpuprobe_test
