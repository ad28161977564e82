/*
 * Picks a dump's format and hands the text to that format's reader, all writing into one
 * DumpSections over a DumpFile. read_dump_file checks the text, detects the format from the
 * checked lines, reads them, warns about padding and then finishes the sections. Only when every
 * step succeeds does the caller's out receive the file. read_dump narrows the result to a single
 * machine.
 */
#include "dumps/reader.h"

#include <utility>

#include "dumps/cpuid_tool_reader.h"
#include "dumps/dump_text.h"
#include "dumps/hwloc_reader.h"
#include "dumps/libcpuid_reader.h"
#include "dumps/libvirt_reader.h"
#include "dumps/lines.h"
#include "dumps/own_reader.h"
#include "dumps/register_dump_reader.h"
#include "dumps/register_line.h"
#include "dumps/sections.h"

namespace cpuprobe::dumps {
namespace {

enum class Format { none, own, register_dump, libcpuid, cpuid_tool, hwloc, libvirt };

// The format of the first line that can only belong to one. cpuid's decoded
// output holds no such line, but its vendor line tells it, so that its
// refusal can say what it is.
Format detect(std::string_view text) {
    DumpLines lines(text);
    bool cpuid_decoded = false;
    for (std::string_view line; lines.next(line);) {
        // The own test runs first, so a line it accepts is never tried as a register line.
        if (is_own_dump_line(line)) return Format::own;
        RegisterLine answer;
        // Any shape but other counts, so even a cut-short or broken register line settles the
        // format.
        if (read_register_line(line, answer) != RegisterLineShape::other) return Format::register_dump;
        if (is_libcpuid_dump_line(line)) return Format::libcpuid;
        if (is_cpuid_tool_line(line)) return Format::cpuid_tool;
        if (is_hwloc_dump_line(line)) return Format::hwloc;
        if (is_libvirt_dump_line(line)) return Format::libvirt;
        // The flag does not stop the scan: a later line that only one format writes still decides
        // the format.
        cpuid_decoded = cpuid_decoded || is_cpuid_decoded_line(line);
    }
    // Decoded cpuid output is sent to the cpuid tool's reader only when no line of any format was
    // found.
    return cpuid_decoded ? Format::cpuid_tool : Format::none;
}

bool read_format(Format format, std::string_view text, DumpSections &sections, DumpProblem &error) {
    switch (format) {
        case Format::own: return read_own_dump(text, sections, error);
        case Format::register_dump: return read_register_dump(text, sections, error);
        case Format::libcpuid: return read_libcpuid_dump(text, sections, error);
        case Format::cpuid_tool: return read_cpuid_tool_dump(text, sections, error);
        case Format::hwloc: return read_hwloc_dump(text, sections, error);
        case Format::libvirt: return read_libvirt_dump(text, sections, error);
        case Format::none: break;
    }
    return dump_error(error, 0,
                      "format not recognised; cpureport reads its own --raw output, CPUID register dumps, "
                      "libcpuid's and cpuid -r's raw output, hwloc-gather-cpuid files and libvirt's <cpudata>");
}

}  // namespace

bool read_dump_file(std::string_view text, DumpFile &out, DumpProblem &error) {
    // Both outputs are cleared first, so a failure at any step leaves out empty.
    out = {};
    error = {};
    DumpText checked;
    if (!check_dump_text(text, checked, error)) return false;
    DumpFile file;
    DumpSections sections(file);
    // Detection and reading both see checked.lines, not the raw text.
    if (!read_format(detect(checked.lines), checked.lines, sections, error)) return false;
    warn_about_padding(checked, sections);
    // Finishing can still fail after every line was read; out is then left empty.
    if (!sections.finish(error)) return false;
    out = std::move(file);
    return true;
}

bool read_dump(std::string_view text, Machine &out, DumpProblem &error) {
    out = {};
    DumpFile file;
    if (!read_dump_file(text, file, error)) return false;
    // For example, a file of two machines fails with "holds 2 machines, not one".
    if (file.machines.size() > 1) {
        return dump_error(error, 0, "holds " + std::to_string(file.machines.size()) + " machines, not one");
    }
    // Only the machine is kept; the warnings stored beside it in the file are dropped.
    out = std::move(file.machines.front().machine);
    return true;
}

}  // namespace cpuprobe::dumps
