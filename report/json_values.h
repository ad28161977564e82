// The JSON values the record is written with, so that each key has one JSON
// type in every record: integers always as integers, rates and other real
// numbers always with a fraction or an exponent ("2496.0", never "2496"), so
// that a reader that types a column by its values types it once.
#pragma once

#include <optional>
#include <string>

namespace cpuprobe::report {

// `value` printed with the printf `format` given (e.g. "%.10g"), with ".0"
// added where that leaves a whole number; null when it is no finite number,
// which JSON cannot hold.
std::string real_number(double value, const char *format);
std::string real_or_null(const std::optional<double> &value, const char *format);

template <typename T>
std::string number_or_null(const std::optional<T> &value) {
    return value ? std::to_string(*value) : "null";
}

}  // namespace cpuprobe::report
