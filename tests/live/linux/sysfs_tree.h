// A sysfs tree written for a test in a folder of its own, removed
// afterwards: files by path relative to the root, each with its text.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace cpuprobe_test {

class SysfsTree {
public:
    explicit SysfsTree(const std::map<std::string, std::string> &files) {
        char name[] = "/tmp/cpuprobe-sysfs-XXXXXX";
        root_ = mkdtemp(name) ? name : "";
        for (const auto &[path, text] : files) {
            const std::filesystem::path file = root_ / path;
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << text;
        }
    }
    ~SysfsTree() {
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }
    SysfsTree(const SysfsTree &) = delete;
    SysfsTree &operator=(const SysfsTree &) = delete;

    std::string root() const { return root_.string(); }

private:
    std::filesystem::path root_;
};

}  // namespace cpuprobe_test
