// cpureport: prints the processor report, read live through cpuprobe.dll or
// from saved CPUID dumps. This is Windows' main; what it runs is run.h's.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "console_code_page.h"
#include "output.h"
#include "run.h"
#include "text.h"

namespace {

// The narrow argv is in the ANSI code page, which cannot hold every name;
// the wide command line can, and UTF-8 carries it from there on.
std::vector<std::string> utf8_arguments() {
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i) args.push_back(cpuprobe::win32::to_utf8(wide[i]));
    LocalFree(wide);
    return args;
}

}  // namespace

int main() {
    const cpureport::ConsoleCodePage utf8_console(CP_UTF8);  // we print UTF-8; a console shows it so until we exit
    return cpureport::exit_status(cpureport::run(utf8_arguments()));
}
