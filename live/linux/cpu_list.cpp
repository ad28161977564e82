#include "live/linux/cpu_list.h"

#include <algorithm>

namespace cpuprobe::live {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A decimal number at the front of `text`, taken off it.
std::optional<unsigned> number(std::string_view &text) {
    unsigned value = 0;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        value = value * 10 + unsigned(text[digits] - '0');
        if (value > kMaxCpuNumber) return std::nullopt;
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    text.remove_prefix(digits);
    return value;
}

}  // namespace

std::optional<std::vector<unsigned>> parse_cpu_list(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    std::vector<unsigned> cpus;
    while (!text.empty()) {
        const std::optional<unsigned> first = number(text);
        if (!first) return std::nullopt;
        std::optional<unsigned> last = first;
        if (!text.empty() && text.front() == '-') {
            text.remove_prefix(1);
            last = number(text);
            if (!last || *last < *first) return std::nullopt;
        }
        for (unsigned cpu = *first; cpu <= *last; ++cpu) cpus.push_back(cpu);
        if (text.empty()) break;
        if (text.front() != ',' || text.size() == 1) return std::nullopt;
        text.remove_prefix(1);
    }
    std::sort(cpus.begin(), cpus.end());
    cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
    return cpus;
}

}  // namespace cpuprobe::live
