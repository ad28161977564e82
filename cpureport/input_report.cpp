#include "input_report.h"

#include <optional>
#include <string>

#include "cpuprobe_decode.hpp"
#include "files/files.h"
#include "output.h"

namespace cpureport {
namespace {

// "dump.txt:12:", "hwloc/pu3:12:", or "dump.txt:" where it is on no line.
std::string where(const std::string &path, const std::string &file, unsigned line) {
    const std::string place = file.empty() ? path : cpuprobe::files::path_in(path, file);
    return place + ":" + (line ? std::to_string(line) + ":" : std::string());
}

enum class Outcome { reported, refused, cannot_write };

class Reporter {
public:
    Reporter(const Options &options, std::size_t inputs) : options_(options), inputs_(inputs) {}

    Outcome report(const Input &input) {
        std::optional<cpuprobe::Dump> dump;
        if (!input.error.empty()) return refuse(input.path, input.error, 0, {});
        try {
            if (input.path == kStandardInput) {
                std::string text, error;
                if (!cpuprobe::files::read_standard_input(text, error)) return refuse(input.path, error, 0, {});
                dump = cpuprobe::Dump::read(text);
            } else {
                dump = cpuprobe::Dump::read_path(input.path);
            }
        } catch (const cpuprobe::Error &e) {
            return refuse(input.path, e.reason(), e.line(), e.file());
        }
        const std::vector<cpuprobe::Machine> machines = dump->machines();
        // --raw decodes nothing for the user: the decoder's warnings are
        // about what the answers say, which --raw does not show.
        const bool raw = options_.output == Output::raw;
        if (options_.strict) {
            for (const cpuprobe::Machine &machine : machines) {
                for (const cpuprobe::Problem &p : machine.problems()) {
                    if (raw && p.decoding) continue;
                    return refuse(input.path, p.reason, p.line, p.file);
                }
            }
        }
        if (raw && options_.raw_format == RawFormat::cpuid && machines.size() > 1) {
            const std::string why =
                "holds " + std::to_string(machines.size()) + " machines, and cpuid's raw format (--raw=cpuid) one";
            return refuse(input.path, why, 0, {});
        }
        for (const cpuprobe::Machine &machine : machines) {
            for (const cpuprobe::Problem &p : machine.problems()) {
                if (raw && p.decoding) continue;
                complain(where(input.path, p.file, p.line) + " warning: " + p.reason);
            }
        }
        for (const cpuprobe::Machine &machine : machines) {
            if (!write_output(render(input.path, machine, machines.size()))) return Outcome::cannot_write;
        }
        return Outcome::reported;
    }

private:
    // Why a dump is refused, and the line and file of it the reason is about.
    Outcome refuse(const std::string &path, const std::string &reason, unsigned line, const std::string &file) {
        complain(where(path, file, line) + " " + reason);
        if (options_.output != Output::json) return Outcome::refused;
        return write_output(cpuprobe::error_json(path, reason, line, file)) ? Outcome::refused : Outcome::cannot_write;
    }

    std::string render(const std::string &path, const cpuprobe::Machine &machine, std::size_t machines) {
        const std::string name = machine.name();
        if (options_.output == Output::raw) {
            if (options_.raw_format == RawFormat::cpuid) return machine.write_dump(CPUPROBE_DUMP_CPUID_TOOL);
            // Machine lines wherever the output holds several machines, so
            // that it reads back as the same machines.
            const bool named = inputs_ > 1 || machines > 1 || !name.empty();
            const std::string label = name.empty() ? path : name;
            return machine.write_dump(CPUPROBE_DUMP_OWN, named ? label.c_str() : nullptr);
        }
        // The library names the machine after the path ("PATH (NAME)").
        if (options_.output == Output::json) return machine.json(path.c_str());
        const std::string separator = reported_any_ ? "\n" : "";
        reported_any_ = true;
        if (options_.output == Output::leaves) return separator + machine.leaves_text(path.c_str());
        return separator + machine.text_report(path.c_str());
    }

    const Options &options_;
    std::size_t inputs_;
    bool reported_any_ = false;
};

}  // namespace

int report_inputs(const Options &options, const std::vector<Input> &inputs) {
    if (options.output == Output::raw && options.raw_format == RawFormat::cpuid && inputs.size() > 1) {
        complain("--raw=cpuid writes one machine, as cpuid -f reads it: give one dump, not " +
                 std::to_string(inputs.size()) + " files");
        return kExitUsage;
    }
    Reporter reporter(options, inputs.size());
    bool any_refused = false;
    for (const Input &input : inputs) {
        switch (reporter.report(input)) {
            case Outcome::reported: break;
            case Outcome::refused: any_refused = true; break;
            case Outcome::cannot_write: return kExitCannotWrite;
        }
    }
    return any_refused ? kExitSomeInputsFailed : 0;
}

}  // namespace cpureport
