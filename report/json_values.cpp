#include "report/json_values.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace cpuprobe::report {

std::string real_number(double value, const char *format) {
    if (!std::isfinite(value)) return "null";
    char number[40];
    std::snprintf(number, sizeof(number), format, value);
    // %g drops the fraction of a whole number; a reader would take it for an integer.
    if (!std::strpbrk(number, ".eE")) std::strncat(number, ".0", sizeof(number) - std::strlen(number) - 1);
    return number;
}

std::string real_or_null(const std::optional<double> &value, const char *format) {
    return value ? real_number(*value, format) : "null";
}

}  // namespace cpuprobe::report
