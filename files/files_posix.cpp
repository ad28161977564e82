#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "dumps/dump_file.h"
#include "files/files.h"

namespace cpuprobe::files {
namespace {

// One byte past the largest dump: enough for read_dump_file to refuse a
// larger file, without reading all of it.
constexpr std::size_t kReadLimit = cpuprobe::dumps::kMaxDumpBytes + 1;
// What is read at a time where the size is not known beforehand.
constexpr std::size_t kChunk = 64 * 1024;

std::string system_error(int code) { return std::string("cannot read: ") + std::strerror(code); }

// Reads a file of `known` size into a buffer of that size (at most
// kReadLimit), with no wait for an end the size already tells; a stream of
// unknown size (standard input, or a file whose size the system does not
// give, as in /proc) to its end or kReadLimit.
bool read_all(int fd, std::optional<std::size_t> known, std::string &text, std::string &error) {
    const std::size_t target = known ? std::min(*known, kReadLimit) : kReadLimit;
    text.assign(known ? target : kChunk, '\0');
    std::size_t got = 0;
    while (got < target) {
        if (got == text.size()) text.resize(std::min(got + kChunk, target));
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = system_error(errno);
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return true;
}

// Why a file of this type cannot hold a dump; empty for a regular file.
std::string refusal(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "cannot read: it is a folder";
    if (S_ISFIFO(mode) || S_ISSOCK(mode)) return "cannot read: a pipe, not a file (give standard input as -)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "cannot read: a device, not a file";
    return "cannot read: not a regular file";
}

}  // namespace

bool read_file(const std::string &path, std::string &text, std::string &error) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        error = system_error(errno);
        return false;
    }
    error = refusal(status.st_mode);
    if (!error.empty()) return false;
    // Non-blocking, so that a FIFO put in the file's place since cannot hold the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = system_error(errno);
        return false;
    }
    bool ok = ::fstat(fd, &status) == 0;
    error = ok ? refusal(status.st_mode) : system_error(errno);
    const auto size = static_cast<std::size_t>(status.st_size);
    ok = error.empty() && read_all(fd, size > 0 ? std::optional<std::size_t>(size) : std::nullopt, text, error);
    ::close(fd);
    return ok;
}

bool write_file(const std::string &path, const std::string &text, std::string &error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool ok = fd >= 0;
    for (std::size_t at = 0; ok && at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) at += static_cast<std::size_t>(n);
    }
    if (!ok) error = std::string("cannot write: ") + std::strerror(errno);
    if (fd >= 0 && ::close(fd) != 0 && ok) {  // a full disk can show only at close (NFS)
        error = std::string("cannot write: ") + std::strerror(errno);
        ok = false;
    }
    return ok;
}

bool read_standard_input(std::string &text, std::string &error) {
    return read_all(STDIN_FILENO, std::nullopt, text, error);
}

bool is_folder(const std::string &path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string path_in(const std::string &folder, const std::string &name) {
    return folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + name;
}

bool list_folder(const std::string &path, std::vector<FolderEntry> &entries, std::string &error) {
    entries.clear();
    DIR *const folder = ::opendir(path.c_str());
    if (folder == nullptr) {
        error = system_error(errno);
        return false;
    }
    for (;;) {
        errno = 0;  // readdir's end and its failure differ only in errno
        const dirent *entry = ::readdir(folder);
        if (entry == nullptr) break;
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;  // hidden, and the folder itself and its parent
        struct stat status {};
        const std::string inner = path_in(path, name);
        if (::lstat(inner.c_str(), &status) != 0) continue;  // gone since it was listed
        if (S_ISLNK(status.st_mode)) {
            // A link to a file is that file; one to a folder is not followed.
            if (::stat(inner.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        }
        if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) entries.push_back({name, S_ISDIR(status.st_mode)});
    }
    const int code = errno;
    ::closedir(folder);
    if (code != 0) {
        error = system_error(code);
        return false;
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry &a, const FolderEntry &b) { return name_before(a.name, b.name); });
    return true;
}

std::string last_part(const std::string &path) { return path.substr(path.find_last_of('/') + 1); }

bool name_before(const std::string &a, const std::string &b) { return a < b; }

}  // namespace cpuprobe::files
