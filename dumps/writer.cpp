/*
 * Writes the lines of the project's own dump format, the same lines that format_machine puts
 * together for a whole machine. answer_key names a leaf and subleaf both in answer lines and in
 * messages, so the errors a reader reports match the text it reads.
 */
#include "dumps/writer.h"

#include <cstdio>

#include "model/ascii.h"

namespace cpuprobe::dumps {

std::string answer_key(uint32_t leaf, uint32_t subleaf) {
    char key[32];
    // The leaf is padded to eight digits, the subleaf is not: leaf 4, subleaf 2 gives "CPUID
    // 00000004.2".
    std::snprintf(key, sizeof(key), "CPUID %08x.%x", leaf, subleaf);
    return key;
}

std::string format_leaf_line(const LeafAnswer &a) {
    // ": " plus four eight-digit words and three blanks is 37 characters, well within the 48-byte
    // buffer.
    char registers[48];
    std::snprintf(registers, sizeof(registers), ": %08x %08x %08x %08x", a.registers.eax, a.registers.ebx,
                  a.registers.ecx, a.registers.edx);
    return answer_key(a.leaf, a.subleaf) + registers;
}

std::string format_section_line(unsigned cpu) { return "[cpu " + std::to_string(cpu) + "]"; }

std::string format_section_line(const LogicalProcessor &processor) {
    if (!processor.placement) return format_section_line(processor.number);
    const Placement &p = *processor.placement;
    const std::string die = p.die ? ", die " + std::to_string(*p.die) : "";
    return "[cpu " + std::to_string(processor.number) + ": group " + std::to_string(p.group) + ", package " +
           std::to_string(p.package) + die + ", core " + std::to_string(p.core) + "]";
}

std::string format_offline_line(const std::vector<unsigned> &offline) {
    std::string line = "# offline:";
    // A blank comes before the first number and ", " before each later one: {3, 5} gives "#
    // offline: 3, 5".
    for (std::size_t i = 0; i < offline.size(); ++i) line += (i ? ", " : " ") + std::to_string(offline[i]);
    return line;
}

std::string format_machine_line(const std::string &name) {
    std::string line = "# machine: ";
    // A control character such as a newline in the name would break the line apart, so it becomes
    // '?'.
    for (const char c : name) line += is_control(c) ? '?' : c;
    return line;
}

std::string format_machine(const Machine &machine) {
    const auto &processors = machine.processors;
    // Headers are left out only for a machine that is just processor 0 with no placement; a lone
    // cpu 2 still gets "[cpu 2]".
    const bool headers =
        processors.size() > 1 || (processors.size() == 1 && (processors[0].number != 0 || processors[0].placement));
    std::string text;
    if (!machine.offline.empty()) text += format_offline_line(machine.offline) + "\n";
    for (const LogicalProcessor &p : processors) {
        if (headers) text += format_section_line(p) + "\n";
        if (p.cpuid.empty()) text += "# not read: the operating system lists it, the process could not run there\n";
        // The answers come in the order answers() holds them, one line each.
        for (const auto &[key, registers] : p.cpuid.answers()) {
            text += format_leaf_line({key.first, key.second, registers}) + "\n";
        }
    }
    return text;
}

}  // namespace cpuprobe::dumps
