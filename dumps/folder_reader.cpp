/*
 * Reads a hwloc-gather-cpuid folder as one machine in two passes. The first pass keeps only the
 * files named "hwloc-cpuid-info" or "puN", bounds their total size and checks the info file's
 * architecture. The second pass reads each processor file in order of N into one DumpSections,
 * opening section N before the hwloc reader fills it. set_file tags every problem with its file,
 * and finish closes the machine once the last file has been read.
 */
#include "dumps/folder_reader.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "dumps/dump_text.h"
#include "dumps/hwloc_reader.h"
#include "dumps/lines.h"
#include "dumps/sections.h"

namespace cpuprobe::dumps {
namespace {

constexpr std::string_view kInfoFile = "hwloc-cpuid-info";

// "pu12" is processor 12.
std::optional<uint32_t> processor_file(std::string_view name) {
    LineCursor cursor(name);
    uint32_t number = 0;
    // Only "pu" followed by decimal digits to the end: "pu12" gives 12, while "pu12.txt" gives
    // nothing.
    if (!cursor.literal("pu") || !cursor.decimal(number) || !cursor.at_end()) return std::nullopt;
    return number;
}

// hwloc-cpuid-info's "Architecture: x86": any other architecture has no
// CPUID to read.
bool check_architecture(std::string_view text, DumpProblem &error) {
    DumpLines lines(text);
    for (std::string_view line; lines.next(line);) {
        LineCursor cursor(line);
        if (!cursor.literal("Architecture:")) continue;
        cursor.skip_blanks();
        // The first "Architecture:" line decides; an info file without one is accepted.
        if (cursor.rest() == "x86") return true;
        error.file = std::string(kInfoFile);
        return dump_error(error, lines.number(), "hwloc's dump of " + quoted_excerpt(cursor.rest()) + ", not x86");
    }
    return true;
}

}  // namespace

bool is_dump_folder_file(std::string_view name) { return name == kInfoFile || processor_file(name).has_value(); }

bool read_dump_folder(const std::vector<FolderFile> &files, DumpFile &out, DumpProblem &error) {
    out = {};
    error = {};
    std::vector<std::pair<uint32_t, const FolderFile *>> processors;
    std::size_t bytes = 0;
    for (const FolderFile &file : files) {
        if (!is_dump_folder_file(file.name)) continue;
        // Sizes add up across the kept files, so many small files together are held to the
        // one-file bound.
        bytes += file.text.size();
        if (bytes > kMaxDumpBytes) {
            return dump_error(
                error, 0,
                "over " + std::to_string(kMaxDumpBytes >> 20) + " MiB in its files: too large for a CPUID dump");
        }
        if (file.name == kInfoFile) {
            if (!check_architecture(file.text, error)) return false;
        } else {
            // processor_file cannot fail here, because is_dump_folder_file accepted the name and
            // it is not the info file.
            processors.emplace_back(*processor_file(file.name), &file);
        }
    }
    // Stable, so two entries with the same number keep the order the caller gave them.
    std::stable_sort(processors.begin(), processors.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });

    // Filled locally and moved into out only on success, so out stays empty after any failure.
    DumpFile folder;
    DumpSections sections(folder);
    for (const auto &[number, file] : processors) {
        DumpText checked;
        sections.set_file(file->name);
        if (!check_dump_text(file->text, checked, error)) {
            // One processor's file that holds nothing to read: the others still describe the machine.
            sections.warn(0, error.message + ": processor " + std::to_string(number) + " is left out");
            error = {};
            continue;
        }
        error.file = file->name;
        // Each file gets its own section, opened with no header line (0), before its lines are
        // read.
        if (!sections.open(number, 0, error) || !read_hwloc_dump(checked.lines, sections, error)) return false;
        warn_about_padding(checked, sections);
        // Drops the file name set for this read, so the next file's error starts empty.
        error = {};
    }
    // Problems raised by finish name no file.
    sections.set_file({});
    if (!sections.finish(error)) return false;
    out = std::move(folder);
    return true;
}

}  // namespace cpuprobe::dumps
