// Small processors made in code, leaf by leaf, for cases no recorded dump
// shows on its own.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "recorded_cpuid.h"

namespace cpuprobe_test {

using cpuprobe::decode::Registers;

struct Answer {
    uint32_t leaf, subleaf;
    Registers r;
};

inline cpuprobe::decode::RecordedCpuid processor(std::initializer_list<Answer> answers) {
    cpuprobe::decode::RecordedCpuid cpu;
    for (const Answer &a : answers) cpu.set(a.leaf, a.subleaf, a.r);
    return cpu;
}

// Leaf 0: the highest basic leaf and the vendor's twelve characters.
inline Answer intel(uint32_t max_leaf) { return {0, 0, {max_leaf, 0x756e6547, 0x6c65746e, 0x49656e69}}; }
inline Answer amd(uint32_t max_leaf) { return {0, 0, {max_leaf, 0x68747541, 0x444d4163, 0x69746e65}}; }
inline Answer centaur(uint32_t max_leaf) { return {0, 0, {max_leaf, 0x746e6543, 0x736c7561, 0x48727561}}; }
inline Answer extended(uint32_t max_leaf) { return {0x80000000u, 0, {max_leaf, 0, 0, 0}}; }

}  // namespace cpuprobe_test
