// The kernel's processor lists as sysfs prints them: ranges and single
// numbers joined by commas, a line end alone for none, and nothing else.
#include <gtest/gtest.h>

#include "live/linux/cpu_list.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::live::parse_cpu_list;
using Cpus = std::vector<unsigned>;

TEST(CpuList, ReadsWhatSysfsPrintsAndRefusesAnythingElse) {
    const struct {
        const char *text;
        std::optional<Cpus> cpus;
    } cases[] = {
        {"0-3,5,7-8\n", Cpus{0, 1, 2, 3, 5, 7, 8}},
        {"0\n", Cpus{0}},
        {"\n", Cpus{}},  // /sys/devices/system/cpu/offline with every processor online
        {"", Cpus{}},
        {"6,1-2", Cpus{1, 2, 6}},    // in order, whatever order the text has
        {"1-2,2-3", Cpus{1, 2, 3}},  // each once
        {"8190-8191", Cpus{8190, 8191}},
        {"8192", std::nullopt},  // beyond NR_CPUS' largest
        {"3-1", std::nullopt},
        {"1,,2", std::nullopt},
        {"1,", std::nullopt},
        {",1", std::nullopt},
        {"1-", std::nullopt},
        {"0-7:2/4", std::nullopt},  // the stride syntax the kernel reads but never prints
        {"one", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto &c : cases) EXPECT_EQ(parse_cpu_list(c.text), c.cpus) << '"' << c.text << '"';
}

}  // namespace
}  // namespace cpuprobe_test
