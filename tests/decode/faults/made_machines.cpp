/*
 * Builds machines from answers given per processor, decodes them or a dump's text, and picks
 * warnings out of the result for the fault tests. machine_of gives each processor a zero answer
 * for every leaf it leaves out below its basic and extended maximum, so the decoder sees only the
 * missing subleaves a case leaves out.
 */
#include "made_machines.h"

#include <gtest/gtest.h>

#include "decode/decode.h"
#include "dumps/reader.h"

namespace cpuprobe_test {

cpuprobe::Machine machine_of(unsigned processors, const std::function<std::vector<Answer>(unsigned)> &answers) {
    cpuprobe::Machine machine;
    for (unsigned i = 0; i < processors; ++i) {
        cpuprobe::LogicalProcessor p;
        p.number = i;
        for (const Answer &a : answers(i)) p.cpuid.set(a.leaf, a.subleaf, a.r);
        // A range whose leaf 0 is absent is skipped. Otherwise its EAX is the maximum, and at most
        // 255 leaves above the base are filled: with an extended maximum of 0x80000006, any of
        // 0x80000001-0x80000005 not given becomes zeros.
        for (const uint32_t first : {0u, 0x80000000u}) {
            if (!p.cpuid.has(first, 0)) continue;
            const uint32_t max = p.cpuid.query(first, 0).eax;
            for (uint32_t leaf = first + 1; leaf <= max && leaf - first < 0x100; ++leaf) {
                if (!p.cpuid.has(leaf, 0)) p.cpuid.set(leaf, 0, {});
            }
        }
        machine.processors.push_back(p);
    }
    return machine;
}

cpuprobe::CpuInfo decoded(const cpuprobe::Machine &machine) { return cpuprobe::decode::decode(machine); }

cpuprobe::CpuInfo decoded(std::string_view text) {
    cpuprobe::Machine machine;
    cpuprobe::dumps::DumpProblem error;
    if (!cpuprobe::dumps::read_dump(text, machine, error)) {
        ADD_FAILURE() << "the dump does not read: " << error.line << ": " << error.message;
        // ADD_FAILURE does not stop the test, so an empty CpuInfo goes back and the caller's
        // checks still run.
        return {};
    }
    return cpuprobe::decode::decode(machine);
}

std::string warning_with(const cpuprobe::CpuInfo &info, std::initializer_list<std::string_view> parts) {
    std::string found;
    for (const std::string &w : info.warnings) {
        bool all = true;
        for (std::string_view part : parts) all = all && w.find(part) != std::string::npos;
        if (!all) continue;
        // A second match returns "" at once, so a caller that expects a non-empty result fails
        // when its parts fit two warnings.
        if (!found.empty()) return {};
        found = w;
    }
    return found;
}

std::string all_warnings(const cpuprobe::CpuInfo &info) {
    std::string text = "warnings:";
    for (const std::string &w : info.warnings) text += "\n  " + w;
    return info.warnings.empty() ? "no warnings" : text;
}

}  // namespace cpuprobe_test
