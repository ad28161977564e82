// libFuzzer target: any bytes into read_dump, with an oracle beyond "no
// crash". What reads stays within the documented bounds and reads back the
// same from our own format; what is refused is refused whole, with one short
// printable line; CRLF line ends and a BOM change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dump/reader.h"
#include "dump_round_trip.h"

namespace {

using cpuprobe::decode::DumpError;
using cpuprobe::decode::MachineDump;

void require(bool condition, const char *what, const std::string &detail = {}) {
    if (condition) return;
    std::fprintf(stderr, "dump reader oracle: %s %s\n", what, detail.c_str());
    std::abort();
}

bool one_short_printable_line(const std::string &message) {
    if (message.empty() || message.size() > 160 || message.back() == '.') return false;
    for (const char c : message) {
        if (c < 0x20 || c >= 0x7F) return false;
    }
    return true;
}

unsigned line_count(const std::string &text) {
    unsigned lines = 1;
    for (const char c : text) lines += c == '\n';
    return lines;
}

std::string with_crlf_and_bom(const std::string &text) {
    std::string out = "\xEF\xBB\xBF";
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool starts_with_bom(const std::string &text) {
    const std::string two = text.substr(0, 2);
    return text.substr(0, 3) == "\xEF\xBB\xBF" || two == "\xFF\xFE" || two == "\xFE\xFF";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    MachineDump dump;
    DumpError error;
    const bool ok = cpuprobe::decode::read_dump(text, dump, error);

    if (!ok) {
        require(dump.processors.empty(), "a refused dump kept sections");
        require(one_short_printable_line(error.message), "message is not one short printable line:", error.message);
        require(error.line <= line_count(text), "error names a line past the end");
    } else {
        require(!dump.processors.empty(), "a dump read without sections");
        require(dump.processors.size() <= cpuprobe::decode::kMaxDumpSections, "too many sections");
        for (const auto &processor : dump.processors) {
            require(processor.cpuid.answers().size() <= cpuprobe::decode::kMaxSectionAnswers, "too many answers");
            require(processor.cpuid.has(0, 0), "a section without leaf 0");
        }
        const std::string own = cpuprobe_test::write_own_dump(dump);
        if (own.size() <= cpuprobe::decode::kMaxDumpBytes) {
            MachineDump again;
            DumpError again_error;
            require(cpuprobe::decode::read_dump(own, again, again_error),
                    "our own format did not read back:", again_error.message);
            const std::string difference = cpuprobe_test::dump_difference(dump, again);
            require(difference.empty(), "read back differently:", difference);
        }
    }

    const std::string varied = with_crlf_and_bom(text);
    if (!starts_with_bom(text) && varied.size() <= cpuprobe::decode::kMaxDumpBytes) {
        MachineDump dump2;
        DumpError error2;
        require(cpuprobe::decode::read_dump(varied, dump2, error2) == ok, "CRLF and a BOM changed the verdict");
        require(error2.line == error.line && error2.message == error.message,
                "CRLF and a BOM changed the error:", error2.message);
        require(cpuprobe_test::dump_difference(dump, dump2).empty(), "CRLF and a BOM changed the answers");
    }
    return 0;
}
