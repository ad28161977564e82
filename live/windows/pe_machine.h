// Which processor a PE image is built for, read from its headers, so that a
// DLL of the wrong bitness is named as such instead of "bad EXE format".
#pragma once

#include <string>

namespace cpuprobe::live {

// IMAGE_FILE_MACHINE_* of the image at `path`, or 0 when it is not a
// readable PE image.
unsigned short pe_machine(const std::wstring &path);

// "a 32-bit (x86) DLL", "a 64-bit (x64) DLL", ...
const char *describe_machine(unsigned short machine);

}  // namespace cpuprobe::live
