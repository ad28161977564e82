// --svg FILE: each machine's picture in a file of its own, in the order the
// machines are reported: the first in FILE, the Nth in FILE with "-N" before
// its extension (m.svg, m-2.svg, m-3.svg; "pictures" gives pictures-2), so a
// run over several dumps names its files as a user can predict.
#pragma once

#include <string>

#include "cpuprobe_decode.hpp"

namespace cpureport {

class SvgFiles {
public:
    explicit SvgFiles(std::string path) : path_(std::move(path)) {}

    // Draws `machine` into the next file; false after saying why on stderr.
    bool write(const cpuprobe::Machine &machine, const std::string &source);

    // The name of the Nth picture, from 1.
    static std::string nth(const std::string &path, unsigned n);

private:
    std::string path_;
    unsigned written_ = 0;
};

}  // namespace cpureport
