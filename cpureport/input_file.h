// Reading what --input names, as other command-line tools do: "-" is
// standard input; a file is read into a buffer of its own size, at most one
// byte past the largest dump read_dump_file accepts, so a huge file costs no
// more than that. What cannot hold a dump is refused at once, before
// anything is read from it, so nothing waits for input that never comes:
// devices (on Windows the reserved names CON, PRN, AUX, NUL, COM1-9 and
// LPT1-9, with any extension, in any folder), and pipes and FIFOs other
// than standard input. A folder is hwloc-gather-cpuid's dump of one machine
// where it holds such a dump's files, and otherwise stands for the files
// under it (input_folders.cpp). Each platform has its own file for the
// system calls: input_file_windows.cpp, input_file_posix.cpp.
#pragma once

#include <string>
#include <vector>

namespace cpureport {

// One input to report: a file, a folder of one machine's files, or why
// there is nothing to read for it.
struct Input {
    std::string path;                // UTF-8, as given, as a pattern expanded to, or as found in a folder
    std::string error;               // set when the argument names nothing to read (a pattern nothing matches)
    std::vector<std::string> parts;  // a folder of one machine: the names of the files that hold it
    bool folder = false;
};

// Returns false with `error` set to one line without the path (e.g.
// "cannot read: it is a device").
bool read_input_file(const std::string &path, std::string &text, std::string &error);
bool read_standard_input(std::string &text, std::string &error);

// The arguments as inputs. On Windows, whose shells leave wildcards to the
// program, an argument with '*' or '?' in its last part stands for the
// files it matches, sorted by name; one that matches none is an input with
// that error. Elsewhere the shell has expanded them. A folder is expanded
// by add_folder.
std::vector<Input> expand_inputs(const std::vector<std::string> &arguments);

// What a folder holds, as list_folder gives it.
struct FolderEntry {
    std::string name;
    bool folder = false;
};

// Whether `path` names a folder (following a symbolic link).
bool is_folder(const std::string &path);

// A folder's files and folders, sorted by name as the platform sorts names
// (bytes elsewhere; on Windows without regard to case, as Explorer and
// wildcards sort them). Left out: names starting with '.' (hidden),
// symbolic links and junctions to folders (which could lead back up the
// tree), and what is neither a file nor a folder (devices, pipes, sockets).
bool list_folder(const std::string &path, std::vector<FolderEntry> &entries, std::string &error);

// `name` in `folder`, with the platform's separator where `folder` does not end in one.
std::string path_in(const std::string &folder, const std::string &name);

// input_folders.cpp: a folder argument as inputs. A folder that holds the
// files of hwloc-gather-cpuid's dump is one input of one machine; any
// other stands for every file under it, in each folder in sorted order,
// each folder's files and subfolders taken in turn as they sort.
void add_folder(const std::string &path, std::vector<Input> &inputs);

// The name standard input goes by.
constexpr const char *kStandardInput = "-";

}  // namespace cpureport
