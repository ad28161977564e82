/*
 * Reads the own dump format line by line into DumpSections. "# machine:" lines start a machine and
 * "# offline:" lines mark processors as offline. "[cpu N]" headers open a section, and CPUID lines
 * add answers to the open one. Blank lines and other '#' lines are skipped. An unreadable line
 * becomes a warning on its line number, and only a failure returned by DumpSections stops the
 * read. is_own_dump_line is the test reader.cpp uses to pick this format.
 */
#include "dumps/own_reader.h"

#include <vector>

#include "dumps/lines.h"
#include "dumps/register_line.h"

namespace cpuprobe::dumps {
namespace {

constexpr std::string_view kMachinePrefix = "# machine:";
constexpr std::string_view kOfflinePrefix = "# offline:";

// "[cpu 3]", "[cpu 3: group 0, package 0, core 1]", or with Linux's die
// "[cpu 3: group 0, package 0, die 0, core 1]".
bool section_line(std::string_view line, uint32_t &number, std::optional<Placement> &placement) {
    LineCursor cursor(line);
    // Cleared first, so a plain "[cpu N]" header or a failed match leaves no placement behind.
    placement.reset();
    if (!cursor.literal("[cpu ") || !cursor.decimal(number)) return false;
    // A plain header must end right at "]"; "[cpu 3] x" is not a header.
    if (cursor.literal("]")) return cursor.at_end();
    Placement p;
    if (!cursor.literal(": group ") || !cursor.decimal(p.group) || !cursor.literal(", package ") ||
        !cursor.decimal(p.package)) {
        return false;
    }
    uint32_t die = 0;
    // The die is optional and is set only when the line names one, so headers without a die still
    // match.
    if (cursor.literal(", die ")) {
        if (!cursor.decimal(die)) return false;
        p.die = die;
    }
    // Any text after "]" makes the whole line fail, including the parts already matched.
    if (!cursor.literal(", core ") || !cursor.decimal(p.core) || !cursor.literal("]") || !cursor.at_end()) {
        return false;
    }
    placement = p;
    return true;
}

// "# offline: 3, 5": the numbers, or false.
bool offline_line(std::string_view line, std::vector<unsigned> &numbers) {
    // Each number needs at least one blank before it, and a comma before every number but the
    // first. "# offline: 3, 5" gives {3, 5}, while "# offline: 3,5" and a bare "# offline:" both
    // fail.
    LineCursor cursor(line.substr(kOfflinePrefix.size()));
    for (bool first = true; !cursor.at_end(); first = false) {
        uint32_t number = 0;
        if ((!first && !cursor.literal(",")) || !cursor.blanks() || !cursor.decimal(number)) return false;
        numbers.push_back(number);
    }
    return !numbers.empty();
}

const std::string kExpected = " (expected \"CPUID LEAF.SUB: EAX EBX ECX EDX\" or \"[cpu N]\")";

}  // namespace

bool is_own_dump_line(std::string_view line) {
    // The '.' after the eight-digit leaf is what sets "CPUID 00000004.2:" apart from the
    // register-dump form "CPUID 00000004:", which has none.
    if (line.substr(0, kMachinePrefix.size()) == kMachinePrefix || line.substr(0, 5) == "[cpu ") return true;
    LineCursor cursor(line);
    uint32_t leaf = 0;
    return cursor.literal("CPUID") && cursor.blanks() && cursor.hex_word(leaf) && cursor.literal(".");
}

bool read_own_dump(std::string_view text, DumpSections &sections, DumpProblem &error) {
    DumpLines lines(text);
    for (std::string_view line; lines.next(line);) {
        const unsigned at = lines.number();
        // Tested before the general '#' skip below, because machine lines look like comments.
        if (line.substr(0, kMachinePrefix.size()) == kMachinePrefix) {
            std::string_view name = line.substr(kMachinePrefix.size());
            while (!name.empty() && is_blank(name.front())) name.remove_prefix(1);
            sections.start_machine(std::string(name));
            continue;
        }
        if (line.substr(0, kOfflinePrefix.size()) == kOfflinePrefix) {
            std::vector<unsigned> offline;
            // A bad offline list is warned about and skipped; it does not stop the read.
            if (!offline_line(line, offline)) {
                sections.warn(at, "not a list of offline processors: " + quoted_excerpt(line));
                continue;
            }
            for (const unsigned number : offline) sections.offline(number);
            continue;
        }
        if (line.empty() || line.front() == '#') continue;
        uint32_t number = 0;
        std::optional<Placement> placement;
        // Headers are tried before register lines, and a header that fails DumpSections.open ends
        // the whole read.
        if (section_line(line, number, placement)) {
            if (!sections.open(number, at, error, placement)) return false;
            continue;
        }
        RegisterLine answer;
        switch (read_register_line(line, answer)) {
            case RegisterLineShape::answer:
                // The answer is still added; only the trailing text is warned about.
                if (!answer.annotation.empty()) {
                    sections.warn(at, "text after the registers: " + quoted_excerpt(answer.annotation));
                }
                // A CPUID line without a subleaf is stored as subleaf 0.
                if (!sections.add(answer.leaf, answer.subleaf.value_or(0), answer.registers, at, error)) return false;
                break;
            case RegisterLineShape::truncated:
                sections.warn(at, "CPUID line cut short: " + quoted_excerpt(line));
                break;
            case RegisterLineShape::malformed:
            case RegisterLineShape::other:
                sections.warn(at, "not a CPUID or section line: " + quoted_excerpt(line) + kExpected);
                break;
        }
    }
    return true;
}

}  // namespace cpuprobe::dumps
