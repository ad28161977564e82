// Whole reports of a machine: the JSON record and the text report, made by
// the same report library cpureport prints with, and the machine's answers
// as a dump.
#include <cstring>
#include <string>
#include <vector>

#include "api/src/handles.h"
#include "api/src/status.h"
#include "dumps/cpuid_tool_writer.h"
#include "dumps/writer.h"
#include "report/report.h"

namespace {

using cpuprobe::api::copy_out;
using cpuprobe::api::guarded;

// Where a machine came from, as the record says it (source_label() for
// its source): the live machine has no file.
cpuprobe::report::Origin origin_of(const cpuprobe_machine &machine, const char *file) {
    cpuprobe::report::Origin origin;
    origin.source = cpuprobe::api::source_label(machine, file);
    if (file && !machine.live) origin.file = file;
    if (!machine.name.empty()) origin.machine = machine.name;
    origin.decoder_version = cpuprobe_version_text();
    return origin;
}

const cpuprobe::Measurement &measurement_of(const cpuprobe_clock *clock) {
    static const cpuprobe::Measurement kNone;
    return clock ? clock->measurement : kNone;
}

cpuprobe_status hand_out(const std::string &text, char **out) {
    char *copy = copy_out(text);
    if (!copy) return CPUPROBE_E_MEMORY;
    *out = copy;
    return CPUPROBE_OK;
}

}  // namespace

std::string cpuprobe::api::source_label(const cpuprobe_machine &machine, const char *file) {
    if (machine.live) return file ? file : "live";
    const std::string path = file ? file : "";
    if (machine.name.empty() || path.empty()) return path.empty() ? machine.name : path;
    return path + " (" + machine.name + ")";  // one of several machines in the file
}

extern "C" {

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_json(const cpuprobe_machine *machine, const char *source,
                                                           const cpuprobe_clock *clock, char **json) {
    return guarded(nullptr, [&] {
        if (!machine || !json) return CPUPROBE_E_ARGUMENT;
        std::vector<cpuprobe::report::Problem> problems;
        for (const auto &p : machine->problems) problems.push_back({p.line, p.message, p.file, false});
        return hand_out(
            cpuprobe::report::json_report(origin_of(*machine, source), machine->info, measurement_of(clock), problems),
            json);
    });
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_text(const cpuprobe_machine *machine, const char *source,
                                                           const cpuprobe_clock *clock, char **text) {
    return guarded(nullptr, [&] {
        if (!machine || !text) return CPUPROBE_E_ARGUMENT;
        return hand_out(cpuprobe::report::text_report(cpuprobe::api::source_label(*machine, source), machine->info,
                                                      measurement_of(clock)),
                        text);
    });
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_error_json(const char *source, const cpuprobe_message *message,
                                                         char **json) {
    return guarded(nullptr, [&] {
        if (!source || !message || !json) return CPUPROBE_E_ARGUMENT;
        // The message is the host's: read its parts no further than their arrays.
        const std::string reason(message->reason, strnlen(message->reason, sizeof message->reason));
        const std::string file(message->file, strnlen(message->file, sizeof message->file));
        cpuprobe::report::Origin origin;
        origin.source = source;
        origin.file = source;
        origin.decoder_version = cpuprobe_version_text();
        return hand_out(cpuprobe::report::error_json(origin, {message->line, reason, file, false}), json);
    });
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_write_dump(const cpuprobe_machine *machine,
                                                                 cpuprobe_dump_format format, const char *name,
                                                                 char **text) {
    return guarded(nullptr, [&] {
        if (!machine || !text) return CPUPROBE_E_ARGUMENT;
        switch (cpuprobe::api::as_int(format)) {
            case CPUPROBE_DUMP_OWN:
                return hand_out((name ? cpuprobe::dumps::format_machine_line(name) + "\n" : std::string()) +
                                    cpuprobe::dumps::format_machine(machine->answers),
                                text);
            case CPUPROBE_DUMP_CPUID_TOOL:
                return hand_out(cpuprobe::dumps::format_cpuid_tool_machine(machine->answers), text);
        }
        return CPUPROBE_E_ARGUMENT;
    });
}

}  // extern "C"
