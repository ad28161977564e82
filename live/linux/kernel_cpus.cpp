/*
 * Reads the kernel's processor lists and each online processor's topology IDs from sysfs files
 * under a root directory. read_text takes a whole file, read_list and read_id parse it as a
 * processor list or a single non-negative ID, and read_placement gathers one processor's IDs.
 * read_kernel_cpus needs the online list; offline is present minus online.
 */
#include "live/linux/kernel_cpus.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "live/linux/cpu_list.h"

namespace cpuprobe::live {
namespace {

std::optional<std::string> read_text(const std::string &path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::optional<std::vector<unsigned>> read_list(const std::string &path) {
    const std::optional<std::string> text = read_text(path);
    // An unreadable file and unparseable text both give nullopt, so callers cannot tell them
    // apart.
    return text ? parse_cpu_list(*text) : std::nullopt;
}

// A topology ID: a decimal number on one line. The kernel writes -1 for an
// ID it does not know (topology_physical_package_id() on some platforms).
std::optional<unsigned> read_id(const std::string &path) {
    const std::optional<std::string> text = read_text(path);
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    long long value = -1;
    std::string rest;
    // The number must be the only token: "7\n" gives 7, while "-1" (unknown), "7 x" or an empty
    // file give nullopt.
    if (!(in >> value) || (in >> rest) || value < 0 || value > 0xFFFFFFFFll) return std::nullopt;
    return static_cast<unsigned>(value);
}

std::optional<Placement> read_placement(const std::string &topology) {
    const std::optional<unsigned> package = read_id(topology + "/physical_package_id");
    const std::optional<unsigned> core = read_id(topology + "/core_id");
    // Without package or core the processor gets no placement; a missing die_id only leaves die
    // empty.
    if (!package || !core) return std::nullopt;
    Placement p;
    p.package = *package;
    p.core = *core;
    p.die = read_id(topology + "/die_id");
    return p;
}

}  // namespace

std::optional<KernelCpus> read_kernel_cpus(const std::string &root) {
    std::optional<std::vector<unsigned>> online = read_list(root + "/online");
    if (!online) return std::nullopt;
    KernelCpus cpus;
    cpus.online = std::move(*online);
    if (const auto present = read_list(root + "/present")) {
        // Both lists are ascending, as set_difference needs: present "0-7" and online "0-3,5" give
        // offline 4, 6, 7.
        std::set_difference(present->begin(), present->end(), cpus.online.begin(), cpus.online.end(),
                            std::back_inserter(cpus.offline));
    }
    for (const unsigned cpu : cpus.online) {
        if (const auto p = read_placement(root + "/cpu" + std::to_string(cpu) + "/topology")) cpus.placement[cpu] = *p;
    }
    return cpus;
}

}  // namespace cpuprobe::live
