#include "dump/reader.h"

#include <utility>

#include "dump/libcpuid_reader.h"
#include "dump/lines.h"
#include "dump/own_reader.h"
#include "dump/register_dump_reader.h"
#include "dump/sections.h"

namespace cpuprobe::decode {
namespace {

enum class Format { none, own, register_dump, libcpuid };

// Text files hold no control characters but blanks and line ends.
bool is_binary(std::string_view text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\n' && !is_blank(c)) || u == 0x7F) return true;
    }
    return false;
}

bool is_empty(std::string_view text) {
    for (const char c : text) {
        if (c != '\n' && !is_blank(c)) return false;
    }
    return true;
}

// The format of the first line that can only belong to one.
Format detect(std::string_view text) {
    DumpLines lines(text);
    for (std::string_view line; lines.next(line);) {
        if (is_own_dump_line(line)) return Format::own;
        if (is_register_dump_line(line)) return Format::register_dump;
        if (is_libcpuid_dump_line(line)) return Format::libcpuid;
    }
    return Format::none;
}

bool read_format(Format format, std::string_view text, DumpSections &sections, DumpError &error) {
    switch (format) {
        case Format::own: return read_own_dump(text, sections, error);
        case Format::register_dump: return read_register_dump(text, sections, error);
        case Format::libcpuid: return read_libcpuid_dump(text, sections, error);
        case Format::none: break;
    }
    return true;  // finish() reports the lack of CPUID lines
}

}  // namespace

bool read_dump(std::string_view text, MachineDump &out, DumpError &error) {
    out = {};
    error = {};
    if (text.size() > kMaxDumpBytes) {
        return dump_error(error, 0, "over " + std::to_string(kMaxDumpBytes >> 20) + " MiB: too large for a CPUID dump");
    }
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
        return dump_error(error, 0, "UTF-16 text: save the dump as ASCII or UTF-8");
    }
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (is_binary(text)) return dump_error(error, 0, "binary data, not a CPUID dump");
    if (is_empty(text)) return dump_error(error, 0, "empty file");

    MachineDump dump;
    DumpSections sections(dump);
    if (!read_format(detect(text), text, sections, error) || !sections.finish(error)) return false;
    out = std::move(dump);
    return true;
}

}  // namespace cpuprobe::decode
