// Windows' shells leave wildcards to the program: an argument with '*' or
// '?' in its last part stands for the files it matches, sorted by name.
#include <windows.h>

#include <algorithm>

#include "files/files.h"
#include "inputs.h"
#include "text.h"

namespace cpureport {
namespace {

using cpuprobe::win32::to_utf16;
using cpuprobe::win32::to_utf8;

// A plain '*' and '?' match, case-insensitive in ASCII as Windows file
// names are. FindFirstFile also matches 8.3 short names: "*.txt" finds
// "notes.txtx" by its short name NOTES~1.TXT, which the user did not mean.
bool matches(const char *pattern, const char *name) {
    const auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    const char *star = nullptr, *resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && fold(*pattern) == fold(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

void expand(const std::string &argument, std::vector<Input> &inputs) {
    const std::string name = cpuprobe::files::last_part(argument);
    const std::string folder = argument.substr(0, argument.size() - name.size());
    if (folder.find_first_of("*?") != std::string::npos) {
        inputs.push_back({argument, "wildcards are expanded in the file name only, not in folders"});
        return;
    }
    std::vector<std::string> found;
    WIN32_FIND_DATAW entry;
    const HANDLE search =
        FindFirstFileExW(to_utf16(argument).c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string match = to_utf8(entry.cFileName);
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && matches(name.c_str(), match.c_str())) {
                found.push_back(match);
            }
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    if (found.empty()) {
        inputs.push_back({argument, "no file matches"});
        return;
    }
    std::sort(found.begin(), found.end(), cpuprobe::files::name_before);
    for (const std::string &match : found) inputs.push_back({folder + match, {}});
}

}  // namespace

std::vector<Input> expand_inputs(const std::vector<std::string> &arguments) {
    std::vector<Input> inputs;
    for (const std::string &argument : arguments) {
        if (argument.find_first_of("*?") != std::string::npos) {
            expand(argument, inputs);
        } else if (argument != kStandardInput && cpuprobe::files::is_folder(argument)) {
            add_folder(argument, inputs);
        } else {
            inputs.push_back({argument, {}});
        }
    }
    return inputs;
}

}  // namespace cpureport
