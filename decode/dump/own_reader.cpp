#include "dump/own_reader.h"

#include "dump/lines.h"

namespace cpuprobe::decode {
namespace {

bool section_line(std::string_view line, uint32_t &number) {
    LineCursor cursor(line);
    return cursor.literal("[cpu ") && cursor.decimal(number) && cursor.literal("]") && cursor.at_end();
}

// "CPUID 00000004.2: 1c004121 01c0003f 0000003f 00000000"
bool cpuid_line(std::string_view line, uint32_t &leaf, uint32_t &subleaf, Registers &r) {
    LineCursor cursor(line);
    return cursor.literal("CPUID") && cursor.blanks() && cursor.hex_word(leaf) && cursor.literal(".") &&
           cursor.hex(subleaf) && cursor.literal(":") && cursor.blanks() && cursor.hex_word(r.eax) && cursor.blanks() &&
           cursor.hex_word(r.ebx) && cursor.blanks() && cursor.hex_word(r.ecx) && cursor.blanks() &&
           cursor.hex_word(r.edx) && cursor.at_end();
}

}  // namespace

bool is_own_dump_line(std::string_view line) {
    uint32_t leaf = 0;
    LineCursor cursor(line);
    return cursor.literal("CPUID") && cursor.blanks() && cursor.hex_word(leaf) && cursor.literal(".");
}

bool read_own_dump(std::string_view text, DumpSections &sections, DumpError &error) {
    DumpLines lines(text);
    for (std::string_view line; lines.next(line);) {
        if (line.empty() || line.front() == '#') continue;
        uint32_t number = 0, leaf = 0, subleaf = 0;
        Registers r;
        if (section_line(line, number)) {
            if (!sections.open(number, lines.number(), error)) return false;
        } else if (cpuid_line(line, leaf, subleaf, r)) {
            if (!sections.add(leaf, subleaf, r, lines.number(), error)) return false;
        } else {
            return dump_error(error, lines.number(),
                              "not a CPUID or section line: " + quoted_excerpt(line) +
                                  " (expected \"CPUID LEAF.SUB: EAX EBX ECX EDX\" or \"[cpu N]\")");
        }
    }
    return true;
}

}  // namespace cpuprobe::decode
