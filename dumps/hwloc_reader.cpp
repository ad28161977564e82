/*
 * Parses hwloc-gather-cpuid's per-processor lines of nine bare hex numbers and hands each usable
 * answer to the section open in DumpSections. read_line sorts a line by its shape. read_hwloc_dump
 * then keeps only answers whose mask holds the leaf input and, besides it, at most the subleaf
 * input, taking the subleaf from the ECX input. is_hwloc_dump_line reuses the same parse to
 * recognise the format from a single line.
 */
#include "dumps/hwloc_reader.h"

#include "dumps/lines.h"

namespace cpuprobe::dumps {
namespace {

// The inputs a line says matter: bit 0 EAX, bit 1 EBX, bit 2 ECX, bit 3 EDX
// (hwloc's include/private/cpuid-x86.h orders the registers so).
constexpr uint32_t kLeafInput = 1u << 0;
constexpr uint32_t kSubleafInput = 1u << 2;
// All four register bits; a mask above this names an input beyond the four registers.
constexpr uint32_t kKnownInputs = 0xF;

constexpr std::string_view kHeader = "# mask e[abcd]x => e[abcd]x";

enum class Shape { other, answer, truncated, malformed };

// One parsed line: the mask, the inputs in EAX, EBX, ECX, EDX order, then the outputs.
struct HwlocLine {
    uint32_t mask = 0;
    uint32_t in[4] = {};
    Registers out;
};

// "5 4 0 1 0 => 1c004122 1c0003f 3f 0": nine hex numbers of one to eight
// digits, "=>" after the fifth.
Shape read_line(std::string_view line, HwlocLine &out) {
    LineCursor cursor(line);
    out = {};
    // A line that does not start with a hex digit is not tried as an answer.
    if (!cursor.next_is_hex_digit()) return Shape::other;
    uint32_t *const numbers[] = {&out.mask,    &out.in[0],   &out.in[1],   &out.in[2],  &out.in[3],
                                 &out.out.eax, &out.out.ebx, &out.out.ecx, &out.out.edx};
    for (std::size_t i = 0; i < 9; ++i) {
        const bool separated = cursor.blanks();
        // The blanks before and after "=>" are both optional, so "5 4 0 1 0=>1c004122 1c0003f 3f
        // 0" reads. Every other number after the first needs a blank before it.
        if (i == 5) {
            if (!cursor.literal("=>")) return cursor.at_end() ? Shape::truncated : Shape::malformed;
            cursor.skip_blanks();
        } else if (i > 0 && !separated) {
            return cursor.at_end() ? Shape::truncated : Shape::malformed;
        }
        if (!cursor.hex(*numbers[i])) return cursor.at_end() ? Shape::truncated : Shape::malformed;
    }
    return cursor.at_end() ? Shape::answer : Shape::malformed;
}

const std::string kExpected = " (expected \"MASK EAX EBX ECX EDX => EAX EBX ECX EDX\")";

}  // namespace

bool is_hwloc_dump_line(std::string_view line) {
    HwlocLine parsed;
    return line == kHeader || read_line(line, parsed) == Shape::answer;
}

bool read_hwloc_dump(std::string_view text, DumpSections &sections, DumpProblem &error) {
    DumpLines lines(text);
    for (std::string_view line; lines.next(line);) {
        const unsigned at = lines.number();
        // '#' covers the header line as well as other comments.
        if (line.empty() || line.front() == '#') continue;
        HwlocLine parsed;
        switch (read_line(line, parsed)) {
            case Shape::answer: break;
            case Shape::truncated: sections.warn(at, "CPUID line cut short: " + quoted_excerpt(line)); continue;
            case Shape::malformed:
            // Here a line of another shape and a broken answer draw the same warning.
            case Shape::other:
                sections.warn(at, "not an hwloc-gather-cpuid line: " + quoted_excerpt(line) + kExpected);
                continue;
        }
        // Mask 5 (EAX and ECX) and mask 1 pass. Mask 3 (EBX), mask 0x10 and mask 4 (no EAX) are
        // left out.
        if (!(parsed.mask & kLeafInput) || (parsed.mask & ~(kLeafInput | kSubleafInput) & kKnownInputs) ||
            parsed.mask > kKnownInputs) {
            sections.warn(at, "an answer to inputs other than a leaf and subleaf, left out: " + quoted_excerpt(line));
            continue;
        }
        // When ECX is not an input, the line's in[2] is ignored and subleaf 0 is used.
        const uint32_t subleaf = (parsed.mask & kSubleafInput) ? parsed.in[2] : 0;
        // A refusal from add ends the read with its error.
        if (!sections.add(parsed.in[0], subleaf, parsed.out, at, error)) return false;
    }
    return true;
}

}  // namespace cpuprobe::dumps
