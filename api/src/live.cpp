// This machine, read live, and its clock measured: the live library (one
// implementation per platform) behind the interface.
#include <memory>
#include <string>

#include "api/src/handles.h"
#include "api/src/status.h"
#include "live/live.h"

namespace {

// A NULL probe_library leaves options.probe_library at the default LiveOptions gives it.
cpuprobe::live::LiveOptions options_for(const char *probe_library, bool every_processor) {
    cpuprobe::live::LiveOptions options;
    if (probe_library) options.probe_library = probe_library;
    options.every_processor = every_processor;
    return options;
}

}  // namespace

using cpuprobe::api::fail;
using cpuprobe::api::guarded;

extern "C" {

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_read_live(const char *probe_library, unsigned flags,
                                                        cpuprobe_machine **machine, cpuprobe_message *message) {
    return guarded(message, [&] {
        if (!machine) return fail(message, CPUPROBE_E_ARGUMENT, "no place for the machine (machine is NULL)");
        // Only CPUPROBE_LIVE_THIS_PROCESSOR is accepted. Any other bit is refused, and the message
        // quotes the whole flags value in decimal.
        if (flags & ~CPUPROBE_LIVE_THIS_PROCESSOR) {
            return fail(message, CPUPROBE_E_ARGUMENT, "flags " + std::to_string(flags) + ": no such flag");
        }
        // The unique_ptr frees the machine on a failed read or on an exception. Ownership passes
        // to the host only by the release after decoding succeeds.
        auto out = std::make_unique<cpuprobe_machine>();
        std::string error;
        // Every processor is read unless the host asks for this processor alone.
        const bool every = (flags & CPUPROBE_LIVE_THIS_PROCESSOR) == 0;
        if (!cpuprobe::live::read_machine(options_for(probe_library, every), out->answers, error)) {
            return fail(message, CPUPROBE_E_LIVE, error);
        }
        // live is what lets source_label call this machine "live".
        out->live = true;
        cpuprobe::api::decode_machine(*out);
        *machine = out.release();
        return CPUPROBE_OK;
    });
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_measure_clock(const char *probe_library, cpuprobe_clock **clock,
                                                            cpuprobe_message *message) {
    return guarded(message, [&] {
        if (!clock) return fail(message, CPUPROBE_E_ARGUMENT, "no place for the clock (clock is NULL)");
        auto out = std::make_unique<cpuprobe_clock>();
        std::string error;
        // A clock measurement always asks for every processor, whatever the caller wants.
        if (!cpuprobe::live::measure_clock(options_for(probe_library, true), out->measurement, error)) {
            return fail(message, CPUPROBE_E_LIVE, error);
        }
        *clock = out.release();
        return CPUPROBE_OK;
    });
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_probe_library_version(const char *probe_library, char **version,
                                                                    cpuprobe_message *message) {
    return guarded(message, [&] {
        if (!version) return fail(message, CPUPROBE_E_ARGUMENT, "no place for the version (version is NULL)");
#ifdef _WIN32
        // This reads only the current processor: if no version is found, that read just tells why.
        const cpuprobe::live::LiveOptions options = options_for(probe_library, false);
        const std::string found = cpuprobe::live::probe_library_version(options);
        if (found.empty()) {
            // No version resource, or no usable DLL: reading this processor
            // through it tells which, and why.
            cpuprobe::Machine ignored;
            std::string error;
            // A failed read reports the DLL's problem as CPUPROBE_E_LIVE. A successful read means
            // the DLL works but carries no version, so the result is CPUPROBE_UNKNOWN.
            if (!cpuprobe::live::read_machine(options, ignored, error)) return fail(message, CPUPROBE_E_LIVE, error);
            return CPUPROBE_UNKNOWN;
        }
        char *out = cpuprobe::api::copy_out(found);
        if (!out) return CPUPROBE_E_MEMORY;
        *version = out;
        return CPUPROBE_OK;
#else
        (void)probe_library;
        return CPUPROBE_UNKNOWN;  // Linux reads the processors itself: there is no cpuprobe.dll
#endif
    });
}

}  // extern "C"
