#include "dump/register_dump_reader.h"

#include <map>

#include "dump/lines.h"

namespace cpuprobe::decode {
namespace {

// "<prefix>N<suffix>" with N decimal; for "CPU#000 AffMask: 0x...", the
// suffix only starts what follows.
bool header_form(std::string_view line, std::string_view prefix, std::string_view suffix, bool whole,
                 uint32_t &number) {
    LineCursor cursor(line);
    return cursor.literal(prefix) && cursor.decimal(number) && cursor.literal(suffix) && (!whole || cursor.at_end());
}

bool section_header(std::string_view line, uint32_t &number) {
    return header_form(line, "------[ CPUID Registers / Logical CPU #", " ]------", true, number) ||
           header_form(line, "------[ Logical CPU #", " ]------", true, number) ||
           header_form(line, "CPUID Registers (CPU #", "):", true, number) ||
           header_form(line, "CPUID Registers (CPU #", " Virtual):", true, number) ||
           header_form(line, "CPU#", " AffMask: 0x", false, number);
}

bool starts_like_cpuid_line(std::string_view line) {
    LineCursor cursor(line);
    return cursor.literal("CPUID") && cursor.blanks() && cursor.next_is_hex_digit();
}

struct CpuidLine {
    uint32_t leaf = 0;
    Registers r;
    bool tagged = false;
    uint32_t subleaf = 0;
};

// "CPUID 00000004: 1C004121-01C0003F-0000003F-00000000 [SL 00] [L1D: 32 KB]"
bool cpuid_line(std::string_view line, CpuidLine &out) {
    LineCursor cursor(line);
    if (!cursor.literal("CPUID") || !cursor.blanks() || !cursor.hex_word(out.leaf)) return false;
    cursor.literal(":");
    if (!cursor.blanks() || !cursor.hex_word(out.r.eax) || !cursor.literal("-") || !cursor.hex_word(out.r.ebx) ||
        !cursor.literal("-") || !cursor.hex_word(out.r.ecx) || !cursor.literal("-") || !cursor.hex_word(out.r.edx)) {
        return false;
    }
    if (cursor.at_end()) return true;
    if (!cursor.blanks()) return false;
    if (!cursor.literal("[SL ")) return true;  // a comment
    out.tagged = true;
    cursor.skip_blanks();
    return cursor.hex(out.subleaf) && cursor.literal("]");
}

// Leaves whose untagged repeats list subleaves 0, 1, 2, ... in order.
bool lists_subleaves_in_order(uint32_t leaf) { return leaf == 0x4 || leaf == 0xB || leaf == 0x8000001Du; }

}  // namespace

bool is_register_dump_line(std::string_view line) {
    uint32_t leaf = 0;
    LineCursor cursor(line);
    if (!cursor.literal("CPUID") || !cursor.blanks() || !cursor.hex_word(leaf)) return false;
    return cursor.literal(":") || cursor.blanks();
}

bool read_register_dump(std::string_view text, DumpSections &sections, DumpError &error) {
    DumpLines lines(text);
    std::map<uint32_t, uint32_t> lines_of_leaf;  // in this section; no more keys than its answers
    for (std::string_view line; lines.next(line);) {
        uint32_t number = 0;
        if (section_header(line, number)) {
            if (sections.in_section() && sections.current_is_empty()) continue;  // the same processor again
            if (!sections.open(number, lines.number(), error)) return false;
            lines_of_leaf.clear();
            continue;
        }
        if (!starts_like_cpuid_line(line)) continue;
        CpuidLine cpuid;
        if (!cpuid_line(line, cpuid)) {
            return dump_error(
                error, lines.number(),
                "not a CPUID line: " + quoted_excerpt(line) + " (expected \"CPUID LEAF: EAX-EBX-ECX-EDX [SL SUB]\")");
        }
        const uint32_t repeat = lines_of_leaf[cpuid.leaf]++;
        uint32_t subleaf = cpuid.subleaf;
        if (!cpuid.tagged && repeat > 0) {
            if (cpuid.leaf == 0) {
                return dump_error(error, lines.number(), "leaf 0 again in one section: a section header is missing");
            }
            if (!lists_subleaves_in_order(cpuid.leaf)) continue;
            subleaf = repeat;
        }
        if (!sections.add(cpuid.leaf, subleaf, cpuid.r, lines.number(), error)) return false;
    }
    return true;
}

}  // namespace cpuprobe::decode
