// Folders given to --input, the same on every platform over the files
// library's folder listing.
#include "inputs.h"

#include "files/dump_path.h"
#include "files/files.h"

namespace cpureport {
namespace {

// Folders nest no deeper than this, so that a mount or a hard link that
// leads back up the tree cannot make the walk endless; collections of
// dumps are a few levels deep.
constexpr int kMaxFolderDepth = 64;

// Adds the inputs under `path`; false when it found none.
bool walk(const std::string &path, int depth, std::vector<Input> &inputs) {
    if (depth > kMaxFolderDepth) {
        inputs.push_back({path, "folders nested deeper than " + std::to_string(kMaxFolderDepth)});
        return true;
    }
    std::vector<cpuprobe::files::FolderEntry> entries;
    std::string error;
    if (!cpuprobe::files::list_folder(path, entries, error)) {
        inputs.push_back({path, error});
        return true;
    }
    // Listed once: the entries tell a folder dump from a folder of dumps.
    if (cpuprobe::files::holds_dump_folder(entries)) {
        inputs.push_back({path, {}});
        return true;
    }
    bool found = false;
    for (const cpuprobe::files::FolderEntry &entry : entries) {
        const std::string inner = cpuprobe::files::path_in(path, entry.name);
        if (entry.folder) {
            found = walk(inner, depth + 1, inputs) || found;
        } else {
            inputs.push_back({inner, {}});
            found = true;
        }
    }
    return found;
}

}  // namespace

void add_folder(const std::string &path, std::vector<Input> &inputs) {
    if (!walk(path, 0, inputs)) inputs.push_back({path, "cannot read: a folder with no files in it"});
}

#ifndef _WIN32
std::vector<Input> expand_inputs(const std::vector<std::string> &arguments) {
    std::vector<Input> inputs;
    for (const std::string &path : arguments) {
        if (path != kStandardInput && cpuprobe::files::is_folder(path)) {
            add_folder(path, inputs);
        } else {
            inputs.push_back({path, {}});
        }
    }
    return inputs;
}
#endif

}  // namespace cpureport
