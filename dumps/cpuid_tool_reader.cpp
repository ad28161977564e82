/*
 * Reads the cpuid tool's raw register dump line by line. Each line is tried first as an answer,
 * then as a "CPU N:" header, and anything else draws a warning. Answers and headers are handed to
 * a ListedSection built over the shared DumpSections; its end call must come after the last line.
 * The two predicates test a single line without reading a file. A file holding the decoded vendor
 * line but no answer at all is refused instead of being read as empty.
 */
#include "dumps/cpuid_tool_reader.h"

#include <optional>

#include "dumps/lines.h"
#include "dumps/listed_section.h"

namespace cpuprobe::dumps {
namespace {

// How a line reads as an answer: other when it does not start like one, truncated when it stops
// before the answer is whole, malformed when something else stands where a part is expected.
enum class Shape { other, answer, truncated, malformed };

// "0x" and one to eight hex digits; cpuid writes eight for leaves and
// registers and two for subleaves, and reads any count back.
bool hex_number(LineCursor &cursor, uint32_t &value) { return cursor.literal("0x") && cursor.hex(value); }

// "0xLEAF 0xSUB:" or "0xLEAF:", the start every answer has.
bool answer_key(LineCursor &cursor, uint32_t &leaf, std::optional<uint32_t> &subleaf) {
    // Reset so that a key without a second number reports no subleaf, whatever the caller passed
    // in.
    subleaf.reset();
    if (!hex_number(cursor, leaf)) return false;
    // A blank after the leaf means a subleaf must follow; without one the colon has to come right
    // after the leaf.
    if (cursor.blanks()) {
        uint32_t sub = 0;
        if (!hex_number(cursor, sub)) return false;
        subleaf = sub;
    }
    return cursor.literal(":");
}

// "0x00000004 0x01: eax=0x1c004122 ebx=0x01c0003f ecx=0x0000003f edx=0x00000000"
Shape read_answer(std::string_view line, ListedAnswer &out) {
    LineCursor cursor(line);
    // Only a line starting with "0x" and a hex digit counts as an attempted answer, so "CPU 0:" or
    // a stray word goes on to the header check and is never warned about as a broken answer.
    if (!cursor.literal("0x") || !cursor.next_is_hex_digit()) return Shape::other;
    // The probe moved the cursor, so the parse restarts at the start of the line.
    cursor = LineCursor(line);
    out = {};
    // A failure at the line's end means it was cut off; a failure before its end means a wrong
    // character stood there.
    const auto broken = [&cursor] { return cursor.at_end() ? Shape::truncated : Shape::malformed; };
    if (!answer_key(cursor, out.leaf, out.subleaf)) return broken();
    static constexpr std::string_view kNames[] = {"eax=", "ebx=", "ecx=", "edx="};
    // The pointers let one loop fill the registers in eax, ebx, ecx, edx order, each after at
    // least one blank.
    uint32_t *const words[] = {&out.registers.eax, &out.registers.ebx, &out.registers.ecx, &out.registers.edx};
    for (std::size_t i = 0; i < 4; ++i) {
        if (!cursor.blanks() || !cursor.literal(kNames[i])) return broken();
        if (!hex_number(cursor, *words[i])) return broken();
    }
    // Anything after the edx value makes the line malformed.
    return cursor.at_end() ? Shape::answer : Shape::malformed;
}

// "CPU 3:", or "CPU:" (cpuid -1), alone on its line.
bool header(std::string_view line, std::optional<uint32_t> &number) {
    LineCursor cursor(line);
    number.reset();
    // "CPU 3:" gives number 3, and "CPU:" leaves number empty; "CPU 3: x" or "CPU x:" is no
    // header.
    if (!cursor.literal("CPU")) return false;
    if (cursor.blanks()) {
        uint32_t n = 0;
        if (!cursor.decimal(n)) return false;
        number = n;
    }
    return cursor.literal(":") && cursor.at_end();
}

// Appended to each warning about a line that is neither an answer nor a header.
const std::string kExpected = " (expected \"0xLEAF 0xSUB: eax=0x... ebx=0x... ecx=0x... edx=0x...\")";

}  // namespace

bool is_cpuid_tool_line(std::string_view line) {
    LineCursor cursor(line);
    uint32_t leaf = 0;
    std::optional<uint32_t> subleaf;
    // The key must be followed by a blank and "eax=0x", so a bare "0x4:" line does not claim this
    // format.
    return answer_key(cursor, leaf, subleaf) && cursor.blanks() && cursor.literal("eax=0x");
}

bool is_cpuid_decoded_line(std::string_view line) {
    LineCursor cursor(line);
    // The blanks around '=' are optional: vendor_id="..." and vendor_id = "..." both match, and
    // only the opening quote is checked.
    return cursor.literal("vendor_id") && (cursor.skip_blanks(), cursor.literal("=")) &&
           (cursor.skip_blanks(), cursor.literal("\""));
}

bool read_cpuid_tool_dump(std::string_view text, DumpSections &sections, DumpProblem &error) {
    DumpLines lines(text);
    ListedSection section(sections);
    bool answers = false, decoded = false;
    for (std::string_view line; lines.next(line);) {
        const unsigned at = lines.number();
        // Blank lines and parenthesised deduction lines are skipped before any parse.
        if (line.empty() || line.front() == '(') continue;
        ListedAnswer answer;
        switch (read_answer(line, answer)) {
            case Shape::answer:
                answer.line = at;
                answers = true;
                // The answer carries its line number; a refusal from the section ends the read
                // with its error.
                if (!section.add(answer, error)) return false;
                continue;
            case Shape::truncated: sections.warn(at, "CPUID line cut short: " + quoted_excerpt(line)); continue;
            case Shape::malformed:
                sections.warn(at, "not a cpuid -r line: " + quoted_excerpt(line) + kExpected);
                continue;
            // Not an answer at all: the line may still be a header.
            case Shape::other: break;
        }
        std::optional<uint32_t> number;
        if (header(line, number)) {
            // A refused header ends the read with the section's error.
            if (!section.header(number, at, error)) return false;
            continue;
        }
        // Only remembered here: the line is still warned about, and the refusal waits until the
        // whole file has been read.
        decoded = decoded || is_cpuid_decoded_line(line);
        sections.warn(at, "not a cpuid -r line: " + quoted_excerpt(line) + kExpected);
    }
    // Refused only when no answer was read at all; a decoded line among answers just draws its
    // warning.
    if (!answers && decoded) {
        return dump_error(error, 0, "cpuid's decoded output holds no registers: save them with cpuid -r");
    }
    return section.end(error);
}

}  // namespace cpuprobe::dumps
