// The console's output code page for as long as cpureport runs: set to what
// it prints, and given back on the way out, so that the console is left as
// the user had it. Nothing to do without a console.
#pragma once

#include <windows.h>

namespace cpureport {

class ConsoleCodePage {
public:
    explicit ConsoleCodePage(UINT code_page) : previous_(GetConsoleOutputCP()) {
        if (previous_ != 0 && previous_ != code_page) changed_ = SetConsoleOutputCP(code_page) != 0;
    }
    ~ConsoleCodePage() {
        if (changed_) SetConsoleOutputCP(previous_);
    }
    ConsoleCodePage(const ConsoleCodePage &) = delete;
    ConsoleCodePage &operator=(const ConsoleCodePage &) = delete;

private:
    UINT previous_;  // 0: no console
    bool changed_ = false;
};

}  // namespace cpureport
