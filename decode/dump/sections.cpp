#include "dump/sections.h"

#include <cstdio>
#include <string>
#include <utility>

#include "cpuid/view.h"

namespace cpuprobe::decode {
namespace {

std::string hex8(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08x", value);
    return text;
}

// A range's first leaf reports the range's highest leaf. One beyond what
// CpuidView reads (kMaxLeavesPerRange) is no processor's; a value outside
// the range is not a maximum at all (older processors answer 0x80000000 with
// other data) and is left to the decoder.
bool absurd_maximum(uint32_t leaf, uint32_t eax) {
    if (leaf != 0 && leaf != 0x40000000u && leaf != 0x80000000u && leaf != 0xC0000000u) return false;
    if ((eax & 0xFFFF0000u) != leaf) return leaf == 0;  // leaf 0's EAX is always a basic leaf
    return eax - leaf >= kMaxLeavesPerRange;
}

}  // namespace

bool dump_error(DumpError &error, unsigned line, std::string message) {
    error.line = line;
    error.message = std::move(message);
    return false;
}

bool DumpSections::close(DumpError &error) const {
    if (out_.processors.empty()) return true;
    const ProcessorDump &last = out_.processors.back();
    if (!last.cpuid.has(0, 0))
        return dump_error(error, section_line_, "section without leaf 0 (cpu " + std::to_string(last.number) + ")");
    return true;
}

bool DumpSections::open(unsigned number, unsigned line, DumpError &error) {
    if (!close(error)) return false;
    if (out_.processors.size() == kMaxDumpSections) {
        return dump_error(error, line, "more than " + std::to_string(kMaxDumpSections) + " sections");
    }
    out_.processors.push_back({{}, number, std::nullopt});
    section_line_ = line;
    return true;
}

bool DumpSections::add(uint32_t leaf, uint32_t subleaf, const Registers &r, unsigned line, DumpError &error) {
    if (out_.processors.empty() && !open(0, line, error)) return false;
    RecordedCpuid &cpu = out_.processors.back().cpuid;
    if (cpu.has(leaf, subleaf)) {
        char key[32];
        std::snprintf(key, sizeof(key), "CPUID %08x.%x", leaf, subleaf);
        return dump_error(error, line, std::string(key) + " given twice in one section");
    }
    if (cpu.answers().size() == kMaxSectionAnswers) {
        return dump_error(error, line, "more than " + std::to_string(kMaxSectionAnswers) + " answers in one section");
    }
    if (subleaf == 0 && absurd_maximum(leaf, r.eax)) {
        return dump_error(error, line, "absurd maximum leaf " + hex8(r.eax) + " reported by leaf " + hex8(leaf));
    }
    cpu.set(leaf, subleaf, r);
    return true;
}

void DumpSections::replace(uint32_t leaf, uint32_t subleaf, const Registers &r) {
    out_.processors.back().cpuid.set(leaf, subleaf, r);
}

bool DumpSections::has(uint32_t leaf, uint32_t subleaf) const {
    return !out_.processors.empty() && out_.processors.back().cpuid.has(leaf, subleaf);
}

bool DumpSections::current_is_empty() const { return out_.processors.empty() || out_.processors.back().cpuid.empty(); }

bool DumpSections::finish(DumpError &error) {
    if (out_.processors.empty()) return dump_error(error, 0, "no CPUID lines: not a CPUID dump");
    return close(error);
}

}  // namespace cpuprobe::decode
