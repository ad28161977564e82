// Whole reports of a machine: the JSON record, the text report and the picture, made by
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
#include "report/svg_report.h"

namespace {

using cpuprobe::api::copy_out;
using cpuprobe::api::guarded;

std::string source_of(const cpuprobe_machine &machine, const char *source) {
    if (source) return source;
    return machine.live ? "live" : "";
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

extern "C" {

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_json(const cpuprobe_machine *machine, const char *source,
                                                           const cpuprobe_clock *clock, char **json) {
    return guarded(nullptr, [&] {
        if (!machine || !json) return CPUPROBE_E_ARGUMENT;
        std::vector<std::string> warnings;
        for (const auto &p : machine->problems)
            warnings.push_back(cpuprobe::report::located(p.line, p.message, p.file));
        return hand_out(
            cpuprobe::report::json_report(source_of(*machine, source), machine->info, measurement_of(clock), warnings),
            json);
    });
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_text(const cpuprobe_machine *machine, const char *source,
                                                           const cpuprobe_clock *clock, char **text) {
    return guarded(nullptr, [&] {
        if (!machine || !text) return CPUPROBE_E_ARGUMENT;
        return hand_out(
            cpuprobe::report::text_report(source_of(*machine, source), machine->info, measurement_of(clock)), text);
    });
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_svg(const cpuprobe_machine *machine, const char *source,
                                                          char **svg) {
    return guarded(nullptr, [&] {
        if (!machine || !svg) return CPUPROBE_E_ARGUMENT;
        return hand_out(cpuprobe::report::svg_report(source_of(*machine, source), machine->info), svg);
    });
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_error_json(const char *source, const cpuprobe_message *message,
                                                         char **json) {
    return guarded(nullptr, [&] {
        if (!source || !message || !json) return CPUPROBE_E_ARGUMENT;
        // The message is the host's: read its parts no further than their arrays.
        const std::string reason(message->reason, strnlen(message->reason, sizeof message->reason));
        const std::string file(message->file, strnlen(message->file, sizeof message->file));
        return hand_out(cpuprobe::report::error_json(source, cpuprobe::report::located(message->line, reason, file)),
                        json);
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
