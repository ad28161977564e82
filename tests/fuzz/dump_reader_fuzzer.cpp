// libFuzzer target: any bytes into read_dump_file, and bytes that hold a
// 0x1E (the record separator) also as a folder of one machine's files, split
// there ("hwloc-cpuid-info" where a part starts "Architecture:", else pu0,
// pu1, ...), into read_dump_folder, with an oracle beyond "no crash".
// What reads stays within the documented bounds, says what it could not
// use in short printable warnings that name a file the folder has, and
// reads back the same from our own format and from the cpuid tool's
// without new warnings; what is refused is refused whole, with one short
// printable line; CRLF line ends and a BOM change nothing. The same bytes
// go through the public C interface as a host gives them, which must come
// to the same verdict and machines and render every report of each.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cpuprobe_decode.h"
#include "dump_round_trip.h"
#include "dumps/cpuid_tool_writer.h"
#include "dumps/folder_reader.h"
#include "dumps/reader.h"

namespace {

using cpuprobe::dumps::DumpFile;
using cpuprobe::dumps::DumpProblem;

void require(bool condition, const char *what, const std::string &detail = {}) {
    if (condition) return;
    std::fprintf(stderr, "dump reader oracle: %s %s\n", what, detail.c_str());
    std::abort();
}

bool one_short_printable_line(const std::string &message) {
    if (message.empty() || message.size() > 180 || message.back() == '.') return false;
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

// Every warning of a file as "LINE: message", in order.
std::string warnings_of(const DumpFile &file) {
    std::string all;
    for (const auto &machine : file.machines) {
        for (const auto &w : machine.warnings) all += std::to_string(w.line) + ": " + w.message + "\n";
    }
    return all;
}

// How many lines the named file of the input has ("" for the whole input).
using LineCounts = std::vector<std::pair<std::string, unsigned>>;

bool names_a_line(const LineCounts &files, const DumpProblem &problem) {
    for (const auto &[name, lines] : files) {
        if (name == problem.file && problem.line <= lines) return true;
    }
    return false;
}

// Each machine written in the cpuid tool's format reads back as its
// processors that were read, numbered and answering alike.
void check_cpuid_tool_round_trip(const cpuprobe::Machine &machine) {
    const std::string text = cpuprobe::dumps::format_cpuid_tool_machine(machine);
    if (text.size() > cpuprobe::dumps::kMaxDumpBytes) return;
    DumpFile again;
    DumpProblem error;
    require(cpuprobe::dumps::read_dump_file(text, again, error),
            "the cpuid tool's format did not read back:", error.message);
    require(again.machines.size() == 1, "the cpuid tool's format read back as several machines");
    cpuprobe::Machine read;
    for (const auto &p : machine.processors) {
        if (!p.cpuid.empty()) read.processors.push_back({p.cpuid, p.number, std::nullopt});
    }
    const std::string difference = cpuprobe_test::dump_difference(read, again.machines.front().machine);
    require(difference.empty(), "read back differently from the cpuid tool's format:", difference);
    for (const auto &w : again.machines.front().warnings) {
        require(w.message.find("reports the highest leaf") != std::string::npos,
                "the cpuid tool's format read back with a warning:", w.message);
    }
}

void check_read(const LineCounts &files, const DumpFile &file) {
    require(!file.machines.empty(), "a file read without machines");
    std::size_t warnings = 0;
    for (const auto &machine : file.machines) {
        bool any_read = false;
        require(machine.machine.processors.size() <= cpuprobe::dumps::kMaxDumpSections, "too many sections");
        for (const auto &processor : machine.machine.processors) {
            require(processor.cpuid.answers().size() <= cpuprobe::dumps::kMaxSectionAnswers, "too many answers");
            if (processor.cpuid.empty()) {
                require(processor.placement.has_value(), "an empty section without a placement");
            } else {
                require(processor.cpuid.has(0, 0), "a section without leaf 0");
                any_read = true;
            }
        }
        require(any_read, "a machine with no processor read");
        for (const auto &w : machine.warnings) {
            ++warnings;
            require(one_short_printable_line(w.message), "warning is not one short printable line:", w.message);
            require(names_a_line(files, w), "warning names a line or file the input does not have:", w.file);
        }
        check_cpuid_tool_round_trip(machine.machine);
    }
    require(warnings <= cpuprobe::dumps::kMaxDumpWarnings + 1, "too many warnings");

    const std::string own = cpuprobe_test::write_own_dump(file);
    if (own.size() > cpuprobe::dumps::kMaxDumpBytes) return;
    DumpFile again;
    DumpProblem again_error;
    require(cpuprobe::dumps::read_dump_file(own, again, again_error),
            "our own format did not read back:", again_error.message);
    const std::string difference = cpuprobe_test::dump_difference(file, again);
    require(difference.empty(), "read back differently:", difference);
    for (const auto &machine : again.machines) {
        for (const auto &w : machine.warnings) {
            // The registers are the same, and so is what they say of themselves.
            require(w.message.find("reports the highest leaf") != std::string::npos,
                    "our own format read back with a warning:", w.message);
        }
    }
}

void check_refused(const LineCounts &files, const DumpFile &file, const DumpProblem &error) {
    require(file.machines.empty(), "a refused dump kept machines");
    require(one_short_printable_line(error.message), "message is not one short printable line:", error.message);
    require(names_a_line(files, error), "error names a line or file the input does not have:", error.file);
}

// The input as a folder of one machine's files, split at each 0x1E byte.
void check_folder(const std::string &text) {
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == '\x1E') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    std::vector<cpuprobe::dumps::FolderFile> files;
    LineCounts lines{{"", 0}};
    unsigned processor = 0;
    for (const std::string &part : parts) {
        const bool info = part.rfind("Architecture:", 0) == 0;
        files.push_back({info ? "hwloc-cpuid-info" : "pu" + std::to_string(processor++), part});
        lines.emplace_back(files.back().name, line_count(part));
    }
    DumpFile file;
    DumpProblem error;
    if (cpuprobe::dumps::read_dump_folder(files, file, error)) {
        require(file.machines.size() == 1, "a folder read as several machines");
        check_read(lines, file);
    } else {
        check_refused(lines, file, error);
    }
}

// The C interface's reading of `text`: the reader's verdict and machines,
// each machine's JSON record, text report, leaves and picture made, and a
// refusal's message one short printable line.
void check_interface(const std::string &text, bool ok, const DumpFile &file) {
    cpuprobe_dump *dump = nullptr;
    cpuprobe_message message{};
    const cpuprobe_status status = cpuprobe_read_dump(text.data(), text.size(), &dump, &message);
    require((status == CPUPROBE_OK) == ok, "the C interface and the reader differ on the verdict:", message.text);
    if (!ok) {
        require(dump == nullptr, "a refused dump handed out");
        require(one_short_printable_line(message.reason),
                "the interface's refusal is not one short line:", message.reason);
        return;
    }
    std::size_t count = 0;
    require(cpuprobe_dump_machine_count(dump, &count) == CPUPROBE_OK && count == file.machines.size(),
            "the C interface read another number of machines");
    for (std::size_t i = 0; i < count; ++i) {
        const cpuprobe_machine *machine = nullptr;
        require(cpuprobe_dump_machine(dump, i, &machine) == CPUPROBE_OK, "a machine the dump counts is missing");
        char *out = nullptr;
        require(cpuprobe_machine_json(machine, "fuzz", nullptr, &out) == CPUPROBE_OK && out && *out, "no JSON");
        cpuprobe_free(out);
        out = nullptr;
        require(cpuprobe_machine_text(machine, "fuzz", nullptr, &out) == CPUPROBE_OK && out && *out, "no text");
        cpuprobe_free(out);
        out = nullptr;
        require(cpuprobe_machine_leaves_text(machine, "fuzz", &out) == CPUPROBE_OK && out, "no leaves");
        cpuprobe_free(out);
        out = nullptr;
        require(cpuprobe_machine_svg(machine, "fuzz", &out) == CPUPROBE_OK && out && *out, "no picture");
        cpuprobe_free(out);
    }
    cpuprobe_dump_free(dump);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    DumpFile file;
    DumpProblem error;
    const bool ok = cpuprobe::dumps::read_dump_file(text, file, error);

    const LineCounts lines{{"", line_count(text)}};
    if (!ok) {
        check_refused(lines, file, error);
    } else {
        check_read(lines, file);
    }
    if (text.find('\x1E') != std::string::npos) check_folder(text);
    check_interface(text, ok, file);

    const std::string varied = with_crlf_and_bom(text);
    if (!starts_with_bom(text) && varied.size() <= cpuprobe::dumps::kMaxDumpBytes) {
        DumpFile file2;
        DumpProblem error2;
        require(cpuprobe::dumps::read_dump_file(varied, file2, error2) == ok, "CRLF and a BOM changed the verdict");
        require(error2.line == error.line && error2.message == error.message,
                "CRLF and a BOM changed the error:", error2.message);
        require(cpuprobe_test::dump_difference(file, file2).empty(), "CRLF and a BOM changed the answers");
        require(warnings_of(file) == warnings_of(file2), "CRLF and a BOM changed the warnings:", warnings_of(file2));
    }
    return 0;
}
