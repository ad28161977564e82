// A dump read by path: a file in any format the readers know, or a folder
// that holds hwloc-gather-cpuid's dump of one machine (dumps/folder_reader.h).
#pragma once

#include <string>
#include <vector>

#include "dumps/dump_file.h"
#include "files/files.h"

namespace cpuprobe::files {

enum class PathRead {
    read,         // `out` holds the file's machines
    cannot_read,  // the path names nothing that can be read: `error` says why
    not_a_dump,   // it was read, and no machine could be: `error` says why and where
};

// Whether a folder, by its entries (list_folder()), holds
// hwloc-gather-cpuid's dump of one machine.
bool holds_dump_folder(const std::vector<FolderEntry> &entries);

PathRead read_dump_path(const std::string &path, dumps::DumpFile &out, dumps::DumpProblem &error);

}  // namespace cpuprobe::files
