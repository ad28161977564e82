// Whole reports of a machine: the JSON record and the text report, made by
// the same report library cpureport prints with, and the machine's answers
// as a dump.
#include <string>
#include <vector>

#include "api/src/handles.h"
#include "api/src/status.h"
#include "dumps/writer.h"
#include "report/report.h"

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
        for (const auto &p : machine->problems) warnings.push_back(cpuprobe::report::located(p.line, p.message));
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

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_write_dump(const cpuprobe_machine *machine,
                                                                 cpuprobe_dump_format format, char **text) {
    return guarded(nullptr, [&] {
        if (!machine || !text || cpuprobe::api::as_int(format) != CPUPROBE_DUMP_OWN) return CPUPROBE_E_ARGUMENT;
        return hand_out(cpuprobe::dumps::format_machine(machine->answers), text);
    });
}

}  // extern "C"
