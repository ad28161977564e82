#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cpureport {

bool write_output(std::string_view text) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (written && std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    complain(std::string("cannot write the output: ") + (errno ? std::strerror(errno) : "write error"));
    return false;
}

void complain(const std::string &message) { std::fprintf(stderr, "cpureport: %s\n", message.c_str()); }

}  // namespace cpureport
