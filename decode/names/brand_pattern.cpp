#include "decode/names/brand_pattern.h"

namespace cpuprobe::decode::names {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Does `glob` match the start of `text`, to the glob's end?
bool matches_here(std::string_view glob, std::string_view text) {
    while (!glob.empty()) {
        if (glob.front() == '*') {
            glob.remove_prefix(1);
            for (std::size_t skip = 0; skip <= text.size(); ++skip) {
                if (matches_here(glob, text.substr(skip))) return true;
            }
            return false;
        }
        if (text.empty()) return false;
        const bool one = glob.front() == '#' ? is_digit(text.front()) : glob.front() == text.front();
        if (!one) return false;
        glob.remove_prefix(1);
        text.remove_prefix(1);
    }
    return true;
}

bool occurs(std::string_view glob, std::string_view text) {
    if (!glob.empty() && glob.front() == '^') return matches_here(glob.substr(1), text);
    for (std::size_t start = 0; start <= text.size(); ++start) {
        if (matches_here(glob, text.substr(start))) return true;
    }
    return false;
}

}  // namespace

bool brand_matches(std::string_view pattern, std::string_view brand) {
    for (;;) {
        const auto bar = pattern.find('|');
        if (occurs(pattern.substr(0, bar), brand)) return true;
        if (bar == std::string_view::npos) return false;
        pattern.remove_prefix(bar + 1);
    }
}

}  // namespace cpuprobe::decode::names
