// Dumps on disk: reading what a path names, as other command-line tools do,
// and listing folders. A file is read into a buffer of its own size, at
// most one byte past the largest dump the readers accept, so a huge file
// costs no more than that. What cannot hold a dump is refused at once,
// before anything is read from it, so nothing waits for input that never
// comes: folders, devices (on Windows also the reserved names CON, PRN,
// AUX, NUL, COM1-9 and LPT1-9, with any extension, in any folder), and
// pipes and FIFOs. One file per platform: files_posix.cpp, files_windows.cpp.
// Paths are UTF-8.
#pragma once

#include <string>
#include <vector>

namespace cpuprobe::files {

// False with `error` set to one line without the path (e.g. "cannot read:
// it is a device").
bool read_file(const std::string &path, std::string &text, std::string &error);

// Writes `text` as the whole of the file `path`, made or replaced (cpureport
// --svg's pictures). False with `error` set to one line without the path
// ("cannot write: No space left on device").
bool write_file(const std::string &path, const std::string &text, std::string &error);

// Standard input to its end, bounded as a file is; its bytes as they are.
bool read_standard_input(std::string &text, std::string &error);

// Whether `path` names a folder (following a symbolic link).
bool is_folder(const std::string &path);

// What a folder holds, as list_folder gives it.
struct FolderEntry {
    std::string name;
    bool folder = false;
};

// A folder's files and folders, sorted by name_before(). Left out: names
// starting with '.' (hidden), symbolic links and junctions to folders
// (which could lead back up the tree), and what is neither a file nor a
// folder (devices, pipes, sockets).
bool list_folder(const std::string &path, std::vector<FolderEntry> &entries, std::string &error);

// Names as the platform sorts them: bytes on POSIX; on Windows without
// regard to case, as Explorer and wildcards sort them.
bool name_before(const std::string &a, const std::string &b);

// `name` in `folder`, with the platform's separator where `folder` does not end in one.
std::string path_in(const std::string &folder, const std::string &name);

// The last part of a path: what follows its last separator (on Windows
// also '/' and a drive's colon).
std::string last_part(const std::string &path);

}  // namespace cpuprobe::files
