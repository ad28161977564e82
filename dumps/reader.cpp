#include "dumps/reader.h"

#include <utility>

#include "dumps/libcpuid_reader.h"
#include "dumps/lines.h"
#include "dumps/own_reader.h"
#include "dumps/register_dump_reader.h"
#include "dumps/register_line.h"
#include "dumps/sections.h"

namespace cpuprobe::dumps {
namespace {

enum class Format { none, own, register_dump, libcpuid };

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

// The format of the first line that can only belong to one.
Format detect(std::string_view text) {
    DumpLines lines(text);
    for (std::string_view line; lines.next(line);) {
        if (is_own_dump_line(line)) return Format::own;
        RegisterLine answer;
        if (read_register_line(line, answer) != RegisterLineShape::other) return Format::register_dump;
        if (is_libcpuid_dump_line(line)) return Format::libcpuid;
    }
    return Format::none;
}

bool read_format(Format format, std::string_view text, DumpSections &sections, DumpProblem &error) {
    switch (format) {
        case Format::own: return read_own_dump(text, sections, error);
        case Format::register_dump: return read_register_dump(text, sections, error);
        case Format::libcpuid: return read_libcpuid_dump(text, sections, error);
        case Format::none: break;
    }
    return true;  // finish() reports the lack of CPUID lines
}

}  // namespace

bool read_dump_file(std::string_view text, DumpFile &out, DumpProblem &error) {
    out = {};
    error = {};
    if (text.size() > kMaxDumpBytes) {
        return dump_error(error, 0, "over " + std::to_string(kMaxDumpBytes >> 20) + " MiB: too large for a CPUID dump");
    }
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
        return dump_error(error, 0, "UTF-16 text: save the dump as ASCII or UTF-8");
    }
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::string_view whole = text;
    const std::size_t padding = strip_padding(text);
    if (is_binary(text) || (padding > 0 && is_empty(text)))
        return dump_error(error, 0, "binary data, not a CPUID dump");
    if (is_empty(text)) return dump_error(error, 0, "empty file");

    DumpFile file;
    DumpSections sections(file);
    if (!read_format(detect(text), text, sections, error)) return false;
    if (padding > 0) {
        std::size_t first = text.size();
        while (!is_padding(whole[first])) ++first;
        sections.warn(line_count(whole.substr(0, first)), std::to_string(padding) +
                                                              (padding == 1 ? " byte" : " bytes") +
                                                              " of padding (NUL or Ctrl-Z) after the dump");
    }
    if (!sections.finish(error)) return false;
    out = std::move(file);
    return true;
}

bool read_dump(std::string_view text, Machine &out, DumpProblem &error) {
    out = {};
    DumpFile file;
    if (!read_dump_file(text, file, error)) return false;
    if (file.machines.size() > 1) {
        return dump_error(error, 0, "holds " + std::to_string(file.machines.size()) + " machines, not one");
    }
    out = std::move(file.machines.front().machine);
    return true;
}

}  // namespace cpuprobe::dumps
