#include "dumps/register_line.h"

#include "dumps/lines.h"

namespace cpuprobe::dumps {
namespace {

// Every dump writes a register, and the leaf, in this many hex digits.
constexpr std::size_t kWordDigits = 8;

std::size_t hex_digits_at_start(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && is_hex_digit(text[n])) ++n;
    return n;
}

// Where the shape stopped: at the line's end the line was cut short,
// anywhere else something else stands there.
RegisterLineShape broken(const LineCursor &cursor) {
    return cursor.at_end() ? RegisterLineShape::truncated : RegisterLineShape::malformed;
}

// Blanks, a '-', or both around it; at least one of them.
bool word_separator(LineCursor &cursor) {
    const bool before = cursor.blanks();
    const bool dash = cursor.literal("-");
    const bool after = cursor.blanks();
    return before || dash || after;
}

// "[SL xx]" at the start of the annotation; "[SLOW]" and other words are
// the tool's comments. Returns false for a tag that is broken ("[SL zz]").
bool subleaf_tag(std::string_view annotation, std::optional<uint32_t> &subleaf) {
    LineCursor cursor(annotation);
    if (!cursor.literal("[SL")) return true;
    const bool spaced = cursor.blanks();
    if (!cursor.next_is_hex_digit()) return !spaced;
    uint32_t value = 0;
    if (!cursor.hex(value)) return false;
    cursor.skip_blanks();
    if (!cursor.literal("]")) return false;
    subleaf = value;
    return true;
}

}  // namespace

RegisterLineShape read_register_line(std::string_view line, RegisterLine &out) {
    out = {};
    LineCursor cursor(line);
    if (!cursor.literal("CPUID") || !cursor.blanks()) return RegisterLineShape::other;
    const std::size_t leaf_digits = hex_digits_at_start(cursor.rest());
    if (leaf_digits != kWordDigits) {
        // "CPUID 0000" cut inside the leaf; "CPUID CPU Name" is a header.
        const bool cut = leaf_digits > 0 && leaf_digits < kWordDigits && leaf_digits == cursor.rest().size();
        return cut ? RegisterLineShape::truncated : RegisterLineShape::other;
    }
    cursor.hex_word(out.leaf);

    if (cursor.literal(".")) {
        uint32_t subleaf = 0;
        if (!cursor.hex(subleaf)) return broken(cursor);
        out.subleaf = subleaf;
        out.dotted = true;
    }
    const bool blank_before = cursor.blanks();
    const bool colon = cursor.literal(":");
    const bool blank_after = cursor.blanks();
    if (!(blank_before || colon || blank_after)) return broken(cursor);

    uint32_t *const words[] = {&out.registers.eax, &out.registers.ebx, &out.registers.ecx, &out.registers.edx};
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0 && !word_separator(cursor)) return broken(cursor);
        if (!cursor.hex_word(*words[i])) {
            const std::size_t digits = hex_digits_at_start(cursor.rest());
            const bool cut = digits < kWordDigits && digits == cursor.rest().size();
            return cut ? RegisterLineShape::truncated : RegisterLineShape::malformed;
        }
    }
    if (cursor.at_end()) return RegisterLineShape::answer;
    if (!cursor.blanks()) return RegisterLineShape::malformed;  // "...-1F8BFBFFh": text stuck to a register
    out.annotation = cursor.rest();

    std::optional<uint32_t> tagged;
    if (!subleaf_tag(out.annotation, tagged)) return RegisterLineShape::malformed;
    if (tagged) {
        if (out.subleaf && *out.subleaf != *tagged) return RegisterLineShape::malformed;
        out.subleaf = tagged;
    }
    return RegisterLineShape::answer;
}

}  // namespace cpuprobe::dumps
