// cpureport from its arguments to its exit status, the same on every
// platform; main (main.cpp on Windows, main_posix.cpp elsewhere) only
// fetches the arguments as UTF-8 and sets up the console.
#pragma once

#include <string>
#include <vector>

namespace cpureport {

int run(const std::vector<std::string> &args);

}  // namespace cpureport
