// Folders given to --input, the same on every platform over the platform's
// list_folder.
#include "dumps/folder_reader.h"
#include "input_file.h"

namespace cpureport {
namespace {

// Folders nest no deeper than this, so that a mount or a hard link that
// leads back up the tree cannot make the walk endless; collections of
// dumps are a few levels deep.
constexpr int kMaxFolderDepth = 64;

// Adds the inputs under `path`; false when it found none.
bool walk(const std::string &path, int depth, std::vector<Input> &inputs) {
    std::vector<FolderEntry> entries;
    std::string error;
    if (depth > kMaxFolderDepth) {
        inputs.push_back({path, "folders nested deeper than " + std::to_string(kMaxFolderDepth), {}, false});
        return true;
    }
    if (!list_folder(path, entries, error)) {
        inputs.push_back({path, error, {}, false});
        return true;
    }
    Input machine{path, {}, {}, true};
    for (const FolderEntry &entry : entries) {
        if (!entry.folder && cpuprobe::dumps::is_dump_folder_file(entry.name)) machine.parts.push_back(entry.name);
    }
    if (!machine.parts.empty()) {
        inputs.push_back(std::move(machine));
        return true;
    }
    bool found = false;
    for (const FolderEntry &entry : entries) {
        const std::string inner = path_in(path, entry.name);
        if (entry.folder) {
            found = walk(inner, depth + 1, inputs) || found;
        } else {
            inputs.push_back({inner, {}, {}, false});
            found = true;
        }
    }
    return found;
}

}  // namespace

void add_folder(const std::string &path, std::vector<Input> &inputs) {
    if (!walk(path, 0, inputs)) inputs.push_back({path, "cannot read: a folder with no files in it", {}, false});
}

}  // namespace cpureport
