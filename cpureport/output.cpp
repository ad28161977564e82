#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cpureport {
namespace {

bool reader_gone = false;

}  // namespace

bool write_output(std::string_view text) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (written && std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    const int error_number = errno;
    if (is_closed_pipe(error_number)) {
        reader_gone = true;
        return false;
    }
    complain(std::string("cannot write the output: ") + (error_number ? std::strerror(error_number) : "write error"));
    return false;
}

bool output_reader_gone() { return reader_gone; }

void complain(const std::string &message) { std::fprintf(stderr, "cpureport: %s\n", message.c_str()); }

}  // namespace cpureport
