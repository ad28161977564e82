// A dump that is a folder of files rather than one file: hwloc-gather-cpuid's,
// one file per logical processor ("pu0", "pu1", ...; hwloc_reader.h) and
// "hwloc-cpuid-info" ("Architecture: x86"). Pure, as the rest of the
// library: the caller lists the folder and reads the files it names, and
// hands them over as (name, text) pairs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dumps/dump_file.h"

namespace cpuprobe::dumps {

// One file of a folder: its name within the folder, and its text.
struct FolderFile {
    std::string name;
    std::string_view text;
};

// Whether a file of this name is part of a folder dump: a folder holding
// one is read as one machine by read_dump_folder, whose other files it
// does not read.
bool is_dump_folder_file(std::string_view name);

// Reads a folder's files as one machine: "puN" is logical processor N,
// the processors in order of N; files of other names are passed over. Each
// file's text is checked as read_dump_file checks a file, and every problem
// names its file (DumpProblem::file); a processor's file that holds no text
// (empty, binary, UTF-16) is left out with a warning. The folder's files together
// are bounded by kMaxDumpBytes, and its processors by kMaxDumpSections.
// Fills `out` and returns true, or returns false with `error` set and `out`
// empty.
bool read_dump_folder(const std::vector<FolderFile> &files, DumpFile &out, DumpProblem &error);

}  // namespace cpuprobe::dumps
