// The character classes every reader of register text and dump files goes
// by, one home for each. Bytes are tested as ASCII: register text and dump
// files are bytes, and whatever is not ASCII is left to whoever shows it.
#pragma once

#include <string>

namespace cpuprobe {

// Blanks between and around words: space, tab, the line end and the CR of
// CRLF text, vertical tab and form feed.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// C0 controls and DEL: bytes that are not text.
constexpr bool is_control(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// A hex digit's value, either case; -1 for any other character.
constexpr int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr bool is_hex_digit(char c) { return hex_value(c) >= 0; }

// Blanks removed from both ends.
inline std::string trim(const std::string &text) {
    std::size_t first = 0, last = text.size();
    while (first < last && is_blank(text[first])) ++first;
    while (last > first && is_blank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// Blanks removed from both ends and each run of them between words made one
// space: "Genuine  RDC" as "Genuine RDC".
inline std::string tidy_blanks(const std::string &text) {
    std::string out;
    for (char c : trim(text)) {
        if (!is_blank(c)) {
            out += c;
        } else if (out.back() != ' ') {  // trimmed: a blank always follows a word
            out += ' ';
        }
    }
    return out;
}

}  // namespace cpuprobe
