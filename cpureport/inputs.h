// What --input names, as other command-line tools take it: "-" is
// standard input; a folder that holds hwloc-gather-cpuid's dump is one
// machine, and any other stands for the files under it; on Windows, whose
// shells leave wildcards to the program, a name with '*' or '?' in its last
// part stands for the files it matches. Reading each is the library's
// (cpuprobe_read_dump_path()), which refuses what cannot hold a dump.
#pragma once

#include <string>
#include <vector>

namespace cpureport {

// One input to report: a path, or why there is nothing to read for it.
struct Input {
    std::string path;   // UTF-8, as given, as a pattern expanded to, or as found in a folder
    std::string error;  // set when the argument names nothing to read (a pattern nothing matches)
};

// The arguments as inputs: wildcards expanded on Windows (inputs_windows.cpp;
// elsewhere the shell has done it), folders as add_folder() takes them.
std::vector<Input> expand_inputs(const std::vector<std::string> &arguments);

// A folder argument as inputs. A folder that holds the files of
// hwloc-gather-cpuid's dump is one input of one machine; any other stands
// for every file under it, in each folder in sorted order, each folder's
// files and subfolders taken in turn as they sort.
void add_folder(const std::string &path, std::vector<Input> &inputs);

// The name standard input goes by.
constexpr const char *kStandardInput = "-";

}  // namespace cpureport
