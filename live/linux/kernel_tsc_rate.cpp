#include "live/linux/kernel_tsc_rate.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace cpuprobe::live {
namespace {

constexpr double kKhzPerMhz = 1000.0;

// /dev/kmsg hands out one record per read, of at most this many bytes
// (CONSOLE_EXT_LOG_MAX in include/linux/printk.h); a shorter buffer makes
// the read fail with EINVAL.
constexpr std::size_t kRecordBytes = 8192;

// The most digits a figure is read to: past them a double no longer holds
// every one, and no kernel prints so many.
constexpr std::size_t kMaxDigits = 15;

// "2096.012" at the front of `text`: digits, and a point and digits, as the
// kernel's "%lu.%03lu" writes them; the text after it is left in `rest`.
// Read by hand, not with strtod, which a host's locale could make expect a
// decimal comma.
std::optional<double> decimal(std::string_view text, std::string_view &rest) {
    std::size_t at = 0, digits = 0;
    double value = 0, scale = 1;
    bool fraction = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '.' && !fraction && digits > 0) {
            fraction = true;
            continue;
        }
        if (c < '0' || c > '9' || ++digits > kMaxDigits) break;
        value = value * 10 + (c - '0');
        if (fraction) scale *= 10;
    }
    if (digits == 0 || digits > kMaxDigits || text[at - 1] == '.') return std::nullopt;
    rest = text.substr(at);
    return value / scale;
}

// The rate in "PREFIX<n> MHz<SUFFIX>", the whole message; empty otherwise.
std::optional<double> rate_in(std::string_view message, std::string_view prefix, std::string_view suffix) {
    if (message.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view rest;
    const std::optional<double> mhz = decimal(message.substr(prefix.size()), rest);
    if (!mhz || rest != std::string(" MHz") + std::string(suffix) || !(*mhz > 0)) return std::nullopt;
    return mhz;
}

}  // namespace

std::optional<KernelTscRate> tsc_rate_from_khz_file(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    std::string_view rest;
    const std::optional<double> khz = decimal(text, rest);
    if (!khz || !rest.empty() || !(*khz > 0)) return std::nullopt;
    return KernelTscRate{*khz / kKhzPerMhz, kFromSysfs};
}

std::optional<KernelTscRate> tsc_rate_from_kernel_log(const std::vector<std::string> &messages) {
    // In order of preference: each kind's last line.
    const struct {
        std::string_view prefix, suffix;
        const char *source;
    } kinds[] = {
        {"tsc: Refined TSC clocksource calibration: ", "", kFromRefined},
        {"tsc: Detected ", " TSC", kFromDetectedTsc},
        {"tsc: Detected ", " processor", kFromDetectedProcessor},
    };
    for (const auto &kind : kinds) {
        std::optional<double> found;
        for (const std::string &message : messages) {
            if (const auto mhz = rate_in(message, kind.prefix, kind.suffix)) found = mhz;
        }
        if (found) return KernelTscRate{*found, kind.source};
    }
    return std::nullopt;
}

std::vector<std::string> read_kernel_log(const std::string &path) {
    std::vector<std::string> messages;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return messages;
    std::string record(kRecordBytes, '\0');
    for (;;) {
        const ssize_t got = read(fd, record.data(), record.size());
        if (got < 0 && errno == EPIPE) continue;  // a record overwritten while we read: the next one follows
        if (got <= 0) break;                      // EAGAIN: the end of the log (or an error)
        // "PRIORITY,SEQUENCE,MICROSECONDS,FLAGS;MESSAGE\n", then
        // " KEY=VALUE\n" lines (Documentation/ABI/testing/dev-kmsg).
        const std::string_view text(record.data(), static_cast<std::size_t>(got));
        const std::size_t start = text.find(';');
        if (start == std::string_view::npos) continue;
        const std::size_t end = text.find('\n', start);
        messages.emplace_back(text.substr(start + 1, end == std::string_view::npos ? end : end - start - 1));
    }
    close(fd);
    return messages;
}

std::optional<KernelTscRate> kernel_tsc_rate() {
    std::ifstream sysfs("/sys/devices/system/cpu/cpu0/tsc_freq_khz");
    if (sysfs) {
        std::ostringstream text;
        text << sysfs.rdbuf();
        if (const auto rate = tsc_rate_from_khz_file(text.str())) return rate;
    }
    return tsc_rate_from_kernel_log(read_kernel_log());
}

}  // namespace cpuprobe::live
