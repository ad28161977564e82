#include <windows.h>

#include <algorithm>
#include <optional>

#include "dumps/dump_file.h"
#include "files/files.h"
#include "system_message.h"
#include "text.h"

namespace cpuprobe::files {
namespace {

using cpuprobe::win32::to_utf16;
using cpuprobe::win32::to_utf8;

// One byte past the largest dump: enough for read_dump_file to refuse a
// larger file, without reading all of it.
constexpr std::size_t kReadLimit = cpuprobe::dumps::kMaxDumpBytes + 1;
// What is read at a time where the size is not known beforehand.
constexpr std::size_t kChunk = 64 * 1024;

bool is_separator(char c) { return c == '\\' || c == '/' || c == ':'; }

std::string upper_ascii(std::string text) {
    for (char &c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return text;
}

// Windows reserves these names in every folder, with any extension and
// trailing blanks: "aux.txt" opens the auxiliary device, and reading COM1
// waits for a serial line.
bool reserved_device_name(const std::string &path) {
    std::string base = upper_ascii(last_part(path));
    base = base.substr(0, base.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    static const char *const kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char *name : kNames) {
        if (base == name) return true;
    }
    // COM1-COM9 and LPT1-LPT9, and their superscript forms ¹ ² ³ in UTF-8.
    const std::string port = base.substr(0, 3);
    if (port != "COM" && port != "LPT") return false;
    const std::string digit = base.substr(3);
    return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\xC2\xB9" || digit == "\xC2\xB2" ||
           digit == "\xC2\xB3";
}

// \\.\ and \\?\GLOBALROOT paths name devices and pipes directly.
bool device_namespace(const std::string &path) {
    const std::string prefix = path.substr(0, 4);
    return prefix == "\\\\.\\" || prefix == "//./" || upper_ascii(path.substr(0, 14)) == "\\\\?\\GLOBALROOT";
}

std::string system_error(DWORD code, const std::string &path) {
    return "cannot read: " + cpuprobe::win32::system_message(code, path);
}

// Reads a file of `known` size into a buffer of that size (at most
// kReadLimit), with no wait for an end the size already tells; a stream of
// unknown size to its end or kReadLimit.
bool read_handle(HANDLE file, std::optional<std::size_t> known, std::string &text, std::string &error,
                 const std::string &path) {
    const std::size_t target = known ? std::min(*known, kReadLimit) : kReadLimit;
    text.assign(known ? target : kChunk, '\0');
    std::size_t got = 0;
    while (got < target) {
        if (got == text.size()) text.resize(std::min(got + kChunk, target));
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(text.size() - got, 1u << 30));
        if (!ReadFile(file, text.data() + got, want, &n, nullptr)) {
            const DWORD code = GetLastError();
            if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) break;  // the writer is done
            error = system_error(code, path);
            return false;
        }
        if (n == 0) break;
        got += n;
    }
    text.resize(got);
    return true;
}

}  // namespace

std::string last_part(const std::string &path) {
    std::size_t start = path.size();
    while (start > 0 && !is_separator(path[start - 1])) --start;
    return path.substr(start);
}

bool name_before(const std::string &a, const std::string &b) {
    const std::wstring wa = to_utf16(a), wb = to_utf16(b);
    const int order =
        CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()), TRUE);
    return order == CSTR_EQUAL ? a < b : order == CSTR_LESS_THAN;
}

bool read_file(const std::string &path, std::string &text, std::string &error) {
    if (reserved_device_name(path) || device_namespace(path)) {
        error = "cannot read: \"" + last_part(path) + "\" names a device on Windows, not a file";
        return false;
    }
    const std::wstring wide = to_utf16(path);
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        const DWORD attributes = GetFileAttributesW(wide.c_str());  // a folder cannot be opened as a file
        const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        error = folder ? "cannot read: it is a folder" : system_error(code, path);
        return false;
    }
    bool ok = false;
    LARGE_INTEGER size{};
    switch (GetFileType(file)) {
        case FILE_TYPE_DISK:
            ok = GetFileSizeEx(file, &size) != 0;
            if (!ok) error = system_error(GetLastError(), path);
            ok = ok && read_handle(file, static_cast<std::size_t>(std::min<LONGLONG>(size.QuadPart, kReadLimit)), text,
                                   error, path);
            break;
        case FILE_TYPE_PIPE: error = "cannot read: a pipe, not a file (give standard input as -)"; break;
        case FILE_TYPE_CHAR: error = "cannot read: a device, not a file"; break;
        default: error = "cannot read: not a file"; break;
    }
    CloseHandle(file);
    return ok;
}

// The bytes as they are, read from the handle: no CRLF translation, no end at Ctrl-Z.
bool write_file(const std::string &path, const std::string &text, std::string &error) {
    const HANDLE file =
        CreateFileW(to_utf16(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = file != INVALID_HANDLE_VALUE;
    for (std::size_t at = 0; ok && at < text.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, 1u << 30));
        DWORD written = 0;
        ok = WriteFile(file, text.data() + at, chunk, &written, nullptr) && written > 0;
        at += written;
    }
    if (!ok) error = "cannot write: " + cpuprobe::win32::system_message(GetLastError(), path);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return ok;
}

bool read_standard_input(std::string &text, std::string &error) {
    return read_handle(GetStdHandle(STD_INPUT_HANDLE), std::nullopt, text, error, "standard input");
}

bool is_folder(const std::string &path) {
    if (reserved_device_name(path) || device_namespace(path)) return false;
    const DWORD attributes = GetFileAttributesW(to_utf16(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string path_in(const std::string &folder, const std::string &name) {
    return folder + (!folder.empty() && is_separator(folder.back()) ? "" : "\\") + name;
}

bool list_folder(const std::string &path, std::vector<FolderEntry> &entries, std::string &error) {
    entries.clear();
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileExW(to_utf16(path_in(path, "*")).c_str(), FindExInfoBasic, &entry,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) return true;  // nothing in it
        error = system_error(code, path);
        return false;
    }
    do {
        const std::string name = to_utf8(entry.cFileName);
        const DWORD attributes = entry.dwFileAttributes;
        const bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
        if (name.empty() || name[0] == '.') continue;  // hidden, and the folder itself and its parent
        // A junction or a link to a folder is not followed: it could lead back up the tree.
        if (folder && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        entries.push_back({name, folder});
    } while (FindNextFileW(search, &entry));
    const DWORD code = GetLastError();
    FindClose(search);
    if (code != ERROR_NO_MORE_FILES) {
        error = system_error(code, path);
        return false;
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry &a, const FolderEntry &b) { return name_before(a.name, b.name); });
    return true;
}

}  // namespace cpuprobe::files
