#include "input_file.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dump/machine_dump.h"
#include "system_message.h"
#include "text.h"

namespace cpureport {

bool read_input_file(const std::string &path, std::string &text, std::string &error) {
    const std::wstring wide = cpuprobe::win32::to_utf16(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        error = "cannot read: " + cpuprobe::win32::system_message(GetLastError(), path);
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = "cannot read: it is a folder";
        return false;
    }
    FILE *file = _wfopen(wide.c_str(), L"rb");
    if (file == nullptr) {
        error = std::string("cannot read: ") + std::strerror(errno);
        return false;
    }
    // One byte past the limit is enough for read_dump to refuse the file as
    // too large, without reading all of a huge one.
    text.assign(cpuprobe::decode::kMaxDumpBytes + 1, '\0');
    const size_t got = std::fread(text.data(), 1, text.size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    text.resize(got);
    if (failed) {
        error = "cannot read: a read error";
        return false;
    }
    return true;
}

}  // namespace cpureport
