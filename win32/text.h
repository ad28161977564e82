// UTF-16 (what Windows speaks) to UTF-8 (what we print and pass around), and back.
#pragma once

#include <string>

namespace cpuprobe::win32 {

std::string to_utf8(const std::wstring &text);
std::wstring to_utf16(const std::string &text);

}  // namespace cpuprobe::win32
