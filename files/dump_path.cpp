#include "files/dump_path.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "dumps/folder_reader.h"
#include "dumps/reader.h"
#include "files/files.h"

namespace cpuprobe::files {
namespace {

// The names of a folder's files that are part of a folder dump; empty when
// it is none (or cannot be listed: `error` says why).
std::vector<std::string> dump_folder_parts(const std::string &path, std::string &error) {
    std::vector<FolderEntry> entries;
    std::vector<std::string> parts;
    if (!list_folder(path, entries, error)) return parts;
    for (const FolderEntry &entry : entries) {
        if (!entry.folder && dumps::is_dump_folder_file(entry.name)) parts.push_back(entry.name);
    }
    return parts;
}

// Each file the folder dump names read, then the whole read as one dump.
// Reading stops once the files pass the size of the largest dump, which
// read_dump_folder then refuses.
PathRead read_folder(const std::string &path, const std::vector<std::string> &parts, dumps::DumpFile &out,
                     dumps::DumpProblem &error) {
    std::vector<std::string> texts;
    texts.reserve(parts.size());
    std::vector<dumps::FolderFile> files;
    std::size_t bytes = 0;
    for (const std::string &part : parts) {
        std::string why;
        texts.emplace_back();
        if (!read_file(path_in(path, part), texts.back(), why)) {
            error = {0, why, part};
            return PathRead::cannot_read;
        }
        files.push_back({part, texts.back()});
        bytes += texts.back().size();
        if (bytes > dumps::kMaxDumpBytes) break;
    }
    return dumps::read_dump_folder(files, out, error) ? PathRead::read : PathRead::not_a_dump;
}

}  // namespace

bool holds_dump_folder(const std::vector<FolderEntry> &entries) {
    return std::any_of(entries.begin(), entries.end(), [](const FolderEntry &entry) {
        return !entry.folder && dumps::is_dump_folder_file(entry.name);
    });
}

PathRead read_dump_path(const std::string &path, dumps::DumpFile &out, dumps::DumpProblem &error) {
    out = {};
    error = {};
    if (is_folder(path)) {
        std::string why;
        const std::vector<std::string> parts = dump_folder_parts(path, why);
        if (!why.empty()) {
            error = {0, why, {}};
            return PathRead::cannot_read;
        }
        if (parts.empty()) {
            error = {0, "cannot read: a folder, and no dump of one machine (hwloc-gather-cpuid's pu files)", {}};
            return PathRead::cannot_read;
        }
        return read_folder(path, parts, out, error);
    }
    std::string text, why;
    if (!read_file(path, text, why)) {
        error = {0, why, {}};
        return PathRead::cannot_read;
    }
    return dumps::read_dump_file(text, out, error) ? PathRead::read : PathRead::not_a_dump;
}

}  // namespace cpuprobe::files
