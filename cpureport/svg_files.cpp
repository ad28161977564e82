#include "svg_files.h"

#include "files/files.h"
#include "output.h"

namespace cpureport {

std::string SvgFiles::nth(const std::string &path, unsigned n) {
    if (n <= 1) return path;
    // The extension is the last part's, after its last dot but not a leading one.
    const std::string last = cpuprobe::files::last_part(path);
    const std::size_t dot = last.rfind('.');
    const std::size_t at = dot == std::string::npos || dot == 0 ? path.size() : path.size() - last.size() + dot;
    return path.substr(0, at) + "-" + std::to_string(n) + path.substr(at);
}

bool SvgFiles::write(const cpuprobe::Machine &machine, const std::string &source) {
    const std::string file = nth(path_, ++written_);
    std::string error;
    if (cpuprobe::files::write_file(file, machine.svg(source.c_str()), error)) return true;
    complain(file + ": " + error);
    return false;
}

}  // namespace cpureport
