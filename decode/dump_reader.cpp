#include "dump_reader.h"

#include <cstdio>

namespace cpuprobe::decode {
namespace {

bool fail(DumpError &error, unsigned line, std::string message) {
    error = {line, std::move(message)};
    return false;
}

std::string_view next_line(std::string_view &text) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

bool read_dump(std::string_view text, MachineDump &out, DumpError &error) {
    out = {};
    if (text.size() > kMaxDumpBytes) return fail(error, 0, "larger than a CPUID dump can be");
    if (text.find('\0') != std::string_view::npos) return fail(error, 0, "a binary file, not a CPUID dump");

    unsigned number = 0;
    unsigned section_line = 0;
    while (!text.empty()) {
        const std::string_view view = next_line(text);
        ++number;
        const std::string line(view);
        if (line.empty() || line[0] == '#') continue;
        unsigned cpu = 0, leaf = 0, subleaf = 0;
        Registers r;
        char tail = 0;
        if (std::sscanf(line.c_str(), "[cpu %u%c", &cpu, &tail) == 2 && tail == ']') {
            if (!out.processors.empty() && !out.processors.back().cpuid.has(0, 0)) {
                return fail(error, section_line, "section without leaf 0");
            }
            out.processors.push_back({"cpu " + std::to_string(cpu), {}});
            section_line = number;
            continue;
        }
        if (std::sscanf(line.c_str(), "CPUID %8x.%x: %8x %8x %8x %8x %c", &leaf, &subleaf, &r.eax, &r.ebx, &r.ecx,
                        &r.edx, &tail) != 6) {
            return fail(error, number, "not 'CPUID LEAF.SUB: EAX EBX ECX EDX': " + line.substr(0, 80));
        }
        if (out.processors.empty()) {
            out.processors.push_back({"cpu 0", {}});
            section_line = number;
        }
        out.processors.back().cpuid.set(leaf, subleaf, r);
    }
    if (out.processors.empty()) return fail(error, 0, "no CPUID lines: not a CPUID dump");
    if (!out.processors.back().cpuid.has(0, 0)) return fail(error, section_line, "section without leaf 0");
    return true;
}

}  // namespace cpuprobe::decode
