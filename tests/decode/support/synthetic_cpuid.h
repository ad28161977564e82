// Small processors made in code, leaf by leaf, for cases no recorded dump
// shows on its own.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "model/recorded_cpuid.h"

namespace cpuprobe_test {

using cpuprobe::Registers;

struct Answer {
    uint32_t leaf, subleaf;
    Registers r;
};

// Leaf 1 EDX bit 28 (HTT): EBX[23:16] counts the package's logical processors.
constexpr uint32_t kHtt = 1u << 28;

inline cpuprobe::RecordedCpuid processor(std::initializer_list<Answer> answers) {
    cpuprobe::RecordedCpuid cpu;
    for (const Answer &a : answers) cpu.set(a.leaf, a.subleaf, a.r);
    return cpu;
}

// Leaf 0: the highest basic leaf and the vendor's twelve characters, four
// each in EBX, EDX and ECX.
inline Answer leaf0(const char (&vendor)[13], uint32_t max_leaf) {
    const auto word = [&](int first) {
        uint32_t w = 0;
        for (int i = 3; i >= 0; --i) w = w << 8 | static_cast<unsigned char>(vendor[first + i]);
        return w;
    };
    return {0, 0, {max_leaf, word(0), word(8), word(4)}};
}
inline Answer intel(uint32_t max_leaf) { return leaf0("GenuineIntel", max_leaf); }
inline Answer amd(uint32_t max_leaf) { return leaf0("AuthenticAMD", max_leaf); }
inline Answer centaur(uint32_t max_leaf) { return leaf0("CentaurHauls", max_leaf); }
inline Answer extended(uint32_t max_leaf) { return {0x80000000u, 0, {max_leaf, 0, 0, 0}}; }

}  // namespace cpuprobe_test
