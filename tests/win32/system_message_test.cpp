// Windows' error texts carry inserts ("%1 is not a valid Win32 application");
// none may reach the user unfilled.
#include <gtest/gtest.h>

#include <windows.h>

#include "system_message.h"

namespace cpuprobe_test {
namespace {

TEST(SystemMessage, FillsTheFileInsertAndDropsTheOthers) {
    // clang-format off
    const struct {
        const char *text, *filled;
    } cases[] = {
        {"%1 is not a valid Win32 application.", "cpuprobe.dll is not a valid Win32 application."},
        {"Bad EXE format for %1.", "Bad EXE format for cpuprobe.dll."},
        {"The file %1 needs %2.", "The file cpuprobe.dll needs ."},
        {"Insert %1!s! and %12 and 100%% done%n", "Insert cpuprobe.dll and  and 100% done "},
        {"Ends in %", "Ends in %"},
        {"No inserts at all", "No inserts at all"},
    };
    // clang-format on
    for (const auto &c : cases) EXPECT_EQ(cpuprobe::win32::fill_inserts(c.text, "cpuprobe.dll"), c.filled) << c.text;
}

TEST(SystemMessage, IsOneLineWithTheCode) {
    const std::string message = cpuprobe::win32::system_message(ERROR_BAD_EXE_FORMAT, "cpuprobe.dll");
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    EXPECT_EQ(message.find('%'), std::string::npos) << message;
    EXPECT_NE(message.find("(error 193)"), std::string::npos) << message;
}

}  // namespace
}  // namespace cpuprobe_test
