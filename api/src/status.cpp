#include "api/src/status.h"

#include <cstdlib>
#include <cstring>

#include "model/ascii.h"
#include "report/report.h"

namespace cpuprobe::api {

namespace {

// `text` into `out` of `size` bytes, NUL-terminated, as one line: a control
// character (a line end in a quoted excerpt) is shown as '?'.
template <std::size_t size>
void put(char (&out)[size], const std::string &text) {
    std::size_t n = 0;
    for (; n < text.size() && n + 1 < size; ++n) out[n] = is_control(text[n]) ? '?' : text[n];
    out[n] = '\0';
}

}  // namespace

void say(cpuprobe_message *message, const std::string &reason, unsigned line, const std::string &file) {
    if (!message) return;
    put(message->text, reason.empty() ? reason : report::located(line, reason, file));
    put(message->reason, reason);
    put(message->file, file);
    message->line = line;
}

cpuprobe_status fail(cpuprobe_message *message, cpuprobe_status status, const std::string &reason, unsigned line,
                     const std::string &file) {
    say(message, reason, line, file);
    return status;
}

char *copy_out(const std::string &text) {
    char *out = static_cast<char *>(std::malloc(text.size() + 1));
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

}  // namespace cpuprobe::api

extern "C" {

const char *CPUPROBE_DECODE_CALL cpuprobe_status_text(cpuprobe_status status) {
    switch (cpuprobe::api::as_int(status)) {
        case CPUPROBE_OK: return "success";
        case CPUPROBE_UNKNOWN: return "the registers do not tell this";
        case CPUPROBE_E_ARGUMENT: return "an argument is NULL, out of range or beyond a bound";
        case CPUPROBE_E_NOT_FOUND: return "no such feature name";
        case CPUPROBE_E_DUMP: return "not a machine this library reads";
        case CPUPROBE_E_IO: return "a file could not be read";
        case CPUPROBE_E_LIVE: return "this machine cannot be read here";
        case CPUPROBE_E_MEMORY: return "out of memory";
        case CPUPROBE_E_INTERNAL: return "an internal error";
    }
    return "an unknown status";
}

unsigned long CPUPROBE_DECODE_CALL cpuprobe_version(void) { return CPUPROBE_DECODE_VERSION; }

const char *CPUPROBE_DECODE_CALL cpuprobe_version_text(void) {
#define CPUPROBE_TEXT(x) #x
#define CPUPROBE_VERSION_TEXT(a, b, c) CPUPROBE_TEXT(a) "." CPUPROBE_TEXT(b) "." CPUPROBE_TEXT(c)
    return CPUPROBE_VERSION_TEXT(CPUPROBE_DECODE_VERSION_MAJOR, CPUPROBE_DECODE_VERSION_MINOR,
                                 CPUPROBE_DECODE_VERSION_PATCH);
#undef CPUPROBE_VERSION_TEXT
#undef CPUPROBE_TEXT
}

void CPUPROBE_DECODE_CALL cpuprobe_free(char *text) { std::free(text); }

}  // extern "C"
