#include "dumps/dump_text.h"

#include <string>

#include "model/ascii.h"

namespace cpuprobe::dumps {
namespace {

// A text file holds at most a stray control byte here and there; in more
// than one byte of 32 (line ends aside) they make it binary data. Random
// bytes hold one of 9.
constexpr std::size_t kTextBytesPerControlByte = 32;

bool is_binary(std::string_view text) {
    std::size_t controls = 0, counted = 0;
    for (const char c : text) {
        if (c == '\n' || c == '\r') continue;  // CRLF or LF: the same text
        ++counted;
        controls += is_control(c) && !is_blank(c);
    }
    return controls * kTextBytesPerControlByte > counted;
}

bool is_padding(char c) { return c == '\0' || c == '\x1A'; }  // NUL, or DOS's end of file (Ctrl-Z)

// Removes what follows the last line of text: blanks and line ends, and the
// padding some tools and file systems leave; returns how many padding bytes.
std::size_t strip_padding(std::string_view &text) {
    std::size_t padding = 0;
    while (!text.empty() && (is_padding(text.back()) || is_blank(text.back()) || text.back() == '\n')) {
        padding += is_padding(text.back());
        text.remove_suffix(1);
    }
    return padding;
}

bool is_empty(std::string_view text) {
    for (const char c : text) {
        if (c != '\n' && !is_blank(c)) return false;
    }
    return true;
}

unsigned line_count(std::string_view text) {
    unsigned lines = 1;
    for (const char c : text) lines += c == '\n';
    return lines;
}

}  // namespace

bool check_dump_text(std::string_view text, DumpText &out, DumpProblem &error) {
    out = {};
    if (text.size() > kMaxDumpBytes) {
        return dump_error(error, 0, "over " + std::to_string(kMaxDumpBytes >> 20) + " MiB: too large for a CPUID dump");
    }
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
        return dump_error(error, 0, "UTF-16 text: save the dump as ASCII or UTF-8");
    }
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::string_view whole = text;
    out.padding = strip_padding(text);
    if (is_binary(text) || (out.padding > 0 && is_empty(text))) {
        return dump_error(error, 0, "binary data, not a CPUID dump");
    }
    if (is_empty(text)) return dump_error(error, 0, "empty file");
    if (out.padding > 0) {
        std::size_t first = text.size();
        while (!is_padding(whole[first])) ++first;
        out.padding_line = line_count(whole.substr(0, first));
    }
    out.lines = text;
    return true;
}

void warn_about_padding(const DumpText &text, DumpSections &sections) {
    if (text.padding == 0) return;
    sections.warn(text.padding_line, std::to_string(text.padding) + (text.padding == 1 ? " byte" : " bytes") +
                                         " of padding (NUL or Ctrl-Z) after the dump");
}

}  // namespace cpuprobe::dumps
