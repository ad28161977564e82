/*
 * Implements the line splitting, line cursor and excerpt declared in lines.h. DumpLines hands out
 * one trimmed line per call and counts it. LineCursor then matches that line piece by piece, and
 * quoted_excerpt makes a line fit to quote in a warning.
 */
#include "dumps/lines.h"

namespace cpuprobe::dumps {
namespace {

// Enough of a line to recognise it; the rest of a long one adds nothing.
constexpr std::size_t kExcerptChars = 40;

}  // namespace

// Splits at '\n' only. A last line without one takes the rest of the text, and ended_ records
// which case it was. A final "\n" leaves rest_ empty, so it adds no empty last line: "a\nb" gives
// "a" (ended) then "b" (not ended), then false.
bool DumpLines::next(std::string_view &line) {
    if (rest_.empty()) return false;
    const auto end = rest_.find('\n');
    line = rest_.substr(0, end);
    ended_ = end != std::string_view::npos;
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
    while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
    ++number_;
    return true;
}

bool LineCursor::literal(std::string_view text) {
    if (rest_.substr(0, text.size()) != text) return false;
    rest_.remove_prefix(text.size());
    return true;
}

bool LineCursor::blanks() {
    std::size_t n = 0;
    while (n < rest_.size() && is_blank(rest_[n])) ++n;
    rest_.remove_prefix(n);
    return n > 0;
}

// A hex digit right after the eighth fails the read, so "000000041" is not taken as 00000004
// followed by text.
bool LineCursor::hex_word(uint32_t &value) {
    if (rest_.size() < 8) return false;
    if (rest_.size() > 8 && hex_value(rest_[8]) >= 0) return false;
    uint32_t v = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const int digit = hex_value(rest_[i]);
        if (digit < 0) return false;
        v = v << 4 | static_cast<uint32_t>(digit);
    }
    value = v;
    rest_.remove_prefix(8);
    return true;
}

bool LineCursor::hex(uint32_t &value) {
    std::size_t n = 0;
    uint32_t v = 0;
    for (; n < rest_.size() && hex_value(rest_[n]) >= 0; ++n) {
        // Checked before the ninth digit is added, so a long number fails instead of losing its
        // high digits: "123456789" fails, while "1234abcd" gives 0x1234abcd.
        if (n == 8) return false;
        v = v << 4 | static_cast<uint32_t>(hex_value(rest_[n]));
    }
    if (n == 0) return false;
    value = v;
    rest_.remove_prefix(n);
    return true;
}

// 999999999 is below 4294967295, so no check for overflow is needed; a tenth digit fails the whole
// read and leaves the cursor where it was.
bool LineCursor::decimal(uint32_t &value) {
    std::size_t n = 0;
    uint32_t v = 0;
    for (; n < rest_.size() && rest_[n] >= '0' && rest_[n] <= '9'; ++n) {
        if (n == 9) return false;  // nine digits always fit 32 bits
        v = v * 10 + static_cast<uint32_t>(rest_[n] - '0');
    }
    if (n == 0) return false;
    value = v;
    rest_.remove_prefix(n);
    return true;
}

bool LineCursor::next_is_hex_digit() const { return !rest_.empty() && hex_value(rest_.front()) >= 0; }

std::string quoted_excerpt(std::string_view line) {
    std::string out = "\"";
    for (std::size_t i = 0; i < line.size() && i < kExcerptChars; ++i) {
        const char c = line[i];
        // The cast catches bytes from 0x80 up, so each byte of a UTF-8 character shows as its own
        // '?'.
        out += is_control(c) || static_cast<unsigned char>(c) >= 0x80 ? '?' : c;
    }
    // A 50-character line keeps its first 40 characters, followed by "...".
    if (line.size() > kExcerptChars) out += "...";
    return out + "\"";
}

}  // namespace cpuprobe::dumps
