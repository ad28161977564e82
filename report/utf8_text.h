// Register text and file names are bytes; the reports must neither garble
// the valid UTF-8 in them nor pass on bytes that are not UTF-8 or that a
// terminal acts on. This reads text one UTF-8 character at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cpuprobe::report {

// The length (1 to 4) of the well-formed UTF-8 character that starts at
// text[at], with its code point; 0 when the byte there starts none: a stray
// continuation byte, an overlong form, a surrogate, a code point beyond
// U+10FFFF, or a character cut short (Unicode, table 3-7).
std::size_t utf8_character(std::string_view text, std::size_t at, uint32_t &code_point);

// C0 controls, DEL and C1 controls: characters a terminal acts on (ESC starts
// its escape sequences, U+009B is CSI) rather than shows.
constexpr bool is_control(uint32_t code_point) {
    return code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0);
}

}  // namespace cpuprobe::report
