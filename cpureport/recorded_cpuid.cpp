#include <cstdio>
#include <sstream>

#include "cpuid_source.h"

namespace cpureport {

bool RecordedCpuid::parse(const std::string &text, RecordedCpuid &out, std::string &error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("CPUID ", 0) != 0) continue;
        unsigned leaf, subleaf;
        Registers r;
        char tail;
        if (std::sscanf(line.c_str(), "CPUID %8x.%x: %8x %8x %8x %8x %c", &leaf, &subleaf, &r.eax, &r.ebx, &r.ecx,
                        &r.edx, &tail) != 6) {
            error = "line " + std::to_string(number) + ": not 'CPUID LEAF.SUB: EAX EBX ECX EDX': " + line;
            return false;
        }
        out.set(leaf, subleaf, r);
    }
    return true;
}

Registers RecordedCpuid::query(uint32_t leaf, uint32_t subleaf) const {
    const auto found = answers_.find({leaf, subleaf});
    return found == answers_.end() ? Registers{} : found->second;
}

}  // namespace cpureport
