#include "dump_timing.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "../stats.h"
#include "timing.h"

namespace bench {

std::vector<std::string> read_list(const std::string &list) {
    std::ifstream in(list);
    std::vector<std::string> paths;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) paths.push_back(line);
    return paths;
}

std::string read_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool survives(const std::string &path, const DecodeOnce &decode) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) _exit(decode(path) ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && !WIFSIGNALED(status);
}

int time_dumps(const std::vector<std::string> &paths, int repeats, const DecodeOnce &decode) {
    bool any = false;
    for (const std::string &path : paths) {
        std::vector<double> times;
        bool ok = true;
        for (int r = 0; ok && r < repeats; ++r) {
            const long long start = now_ns();
            ok = decode(path);
            times.push_back(double(now_ns() - start));
        }
        if (ok) {
            std::printf("%.0f\t%s\n", summarize(times).median, path.c_str());
            any = true;
        } else {
            std::printf("failed\t%s\n", path.c_str());
        }
    }
    return any ? 0 : 1;
}

}  // namespace bench
