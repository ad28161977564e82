// A dump written back in our own format, as cpureport --raw writes it, and
// the comparison of two dumps: what the reader tests and the fuzzer use to
// show that whatever reads comes back the same.
#pragma once

#include <string>

#include "dumps/dump_file.h"
#include "dumps/writer.h"

namespace cpuprobe_test {

// Every machine of a file, each after its machine line when there are several.
inline std::string write_own_dump(const cpuprobe::dumps::DumpFile &file) {
    std::string text;
    for (const auto &machine : file.machines) {
        if (file.machines.size() > 1 || !machine.name.empty()) {
            text += cpuprobe::dumps::format_machine_line(machine.name) + "\n";
        }
        text += cpuprobe::dumps::format_machine(machine.machine);
    }
    return text;
}

inline std::string write_own_dump(const cpuprobe::Machine &dump) { return cpuprobe::dumps::format_machine(dump); }

// Empty when both hold the same sections, numbered and placed alike, with
// the same answers; otherwise the first difference.
inline std::string dump_difference(const cpuprobe::Machine &a, const cpuprobe::Machine &b) {
    if (a.offline != b.offline) return "the offline processors differ";
    if (a.processors.size() != b.processors.size()) {
        return std::to_string(a.processors.size()) + " sections against " + std::to_string(b.processors.size());
    }
    for (std::size_t i = 0; i < a.processors.size(); ++i) {
        const auto &x = a.processors[i];
        const auto &y = b.processors[i];
        if (x.number != y.number) return "section " + std::to_string(i) + " is numbered differently";
        if (x.placement.has_value() != y.placement.has_value() ||
            (x.placement && (x.placement->group != y.placement->group || x.placement->package != y.placement->package ||
                             x.placement->core != y.placement->core || x.placement->die != y.placement->die))) {
            return "section " + std::to_string(i) + " is placed differently";
        }
        if (x.cpuid.answers() != y.cpuid.answers()) return "section " + std::to_string(i) + " answers differently";
    }
    return {};
}

// The same for every machine of two files, and their names as the writer
// writes them.
inline std::string dump_difference(const cpuprobe::dumps::DumpFile &a, const cpuprobe::dumps::DumpFile &b) {
    if (a.machines.size() != b.machines.size()) {
        return std::to_string(a.machines.size()) + " machines against " + std::to_string(b.machines.size());
    }
    for (std::size_t m = 0; m < a.machines.size(); ++m) {
        using cpuprobe::dumps::format_machine_line;
        if (format_machine_line(a.machines[m].name) != format_machine_line(b.machines[m].name)) {
            return "machine " + std::to_string(m) + " is named differently";
        }
        const std::string difference = dump_difference(a.machines[m].machine, b.machines[m].machine);
        if (!difference.empty()) return "machine " + std::to_string(m) + ": " + difference;
    }
    return {};
}

}  // namespace cpuprobe_test
