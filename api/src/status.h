// How every entry point reports: a status, and for input it could not use
// one line in the caller's message. Nothing throws across the boundary:
// each entry point runs its body through guarded().
#pragma once

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "cpuprobe_decode.h"

namespace cpuprobe::api {

// Puts `reason` in `message` (when there is one), with the line and file
// of a dump it is about, each cut to fit, and the whole as one line
// ("12: reason", as report/report.h's located() writes it).
void say(cpuprobe_message *message, const std::string &reason, unsigned line = 0, const std::string &file = {});

// Says so and returns `status`, for `return fail(...)` in a body.
cpuprobe_status fail(cpuprobe_message *message, cpuprobe_status status, const std::string &reason, unsigned line = 0,
                     const std::string &file = {});

// Runs `body` (which returns a cpuprobe_status) and turns whatever it
// throws into a status and a message. The message starts empty.
template <typename Body>
cpuprobe_status guarded(cpuprobe_message *message, Body &&body) noexcept {
    say(message, "");
    try {
        return body();
    } catch (const std::bad_alloc &) {
        say(message, "out of memory");
        return CPUPROBE_E_MEMORY;
    } catch (const std::exception &e) {
        say(message, std::string("internal error: ") + e.what());
        return CPUPROBE_E_INTERNAL;
    } catch (...) {
        say(message, "internal error");
        return CPUPROBE_E_INTERNAL;
    }
}

// An enum the host passed, as the int it is: a C host may pass any value,
// and in C++ reading one outside the enum's range as the enum is undefined.
template <typename Enum>
int as_int(const Enum &value) {
    static_assert(sizeof(Enum) == sizeof(int), "the interface's enums are ints");
    int raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    return raw;
}

// A copy of `text` the caller frees with cpuprobe_free(); null when out of memory.
char *copy_out(const std::string &text);

}  // namespace cpuprobe::api
