#include "input_report.h"

#include <cstdio>
#include <string>

#include "decode/decode.h"
#include "decode/details/leaf_fields.h"
#include "dumps/reader.h"
#include "dumps/writer.h"
#include "output.h"
#include "report/leaves_text.h"
#include "report/report.h"

namespace cpureport {
namespace {

using cpuprobe::dumps::DumpedMachine;
using cpuprobe::dumps::DumpFile;

// "dump.txt:12:", or "dump.txt:" where it is not on one line.
std::string where(const std::string &path, unsigned line) {
    return path + ":" + (line ? std::to_string(line) + ":" : std::string());
}

enum class Outcome { reported, refused, cannot_write };

class Reporter {
public:
    Reporter(const Options &options, std::size_t inputs) : options_(options), inputs_(inputs) {}

    Outcome report(const Input &input) {
        DumpFile file;
        {
            std::string text, error;
            const bool read =
                input.error.empty() && (input.path == kStandardInput ? read_standard_input(text, error)
                                                                     : read_input_file(input.path, text, error));
            if (!read) return refuse(input.path, 0, input.error.empty() ? error : input.error);
            cpuprobe::dumps::DumpProblem fault;
            if (!cpuprobe::dumps::read_dump_file(text, file, fault)) {
                return refuse(input.path, fault.line, fault.message);
            }
        }  // the text is let go before the reports are made
        // Each machine decoded once, before anything is said of the file:
        // what the decoder could not tell is a warning like the reader's.
        std::vector<cpuprobe::CpuInfo> infos;
        if (options_.output != Output::raw) {
            for (const DumpedMachine &machine : file.machines)
                infos.push_back(cpuprobe::decode::decode(machine.machine));
        }
        if (options_.strict) {
            for (std::size_t m = 0; m < file.machines.size(); ++m) {
                const DumpedMachine &machine = file.machines[m];
                if (!machine.warnings.empty()) {
                    return refuse(input.path, machine.warnings.front().line, machine.warnings.front().message);
                }
                if (m < infos.size() && !infos[m].warnings.empty())
                    return refuse(input.path, 0, infos[m].warnings.front());
            }
        }
        for (std::size_t m = 0; m < file.machines.size(); ++m) {
            for (const auto &warning : file.machines[m].warnings) {
                complain(where(input.path, warning.line) + " warning: " + warning.message);
            }
            if (m < infos.size()) {
                for (const std::string &warning : infos[m].warnings) {
                    complain(where(input.path, 0) + " warning: " + warning);
                }
            }
        }
        for (std::size_t m = 0; m < file.machines.size(); ++m) {
            const cpuprobe::CpuInfo *info = m < infos.size() ? &infos[m] : nullptr;
            if (!write_output(render(input.path, file.machines[m], info, file.machines.size()))) {
                return Outcome::cannot_write;
            }
        }
        return Outcome::reported;
    }

private:
    Outcome refuse(const std::string &path, unsigned line, const std::string &message) {
        complain(where(path, line) + " " + message);
        if (options_.output != Output::json) return Outcome::refused;
        const std::string record = "{\"source\": " + cpuprobe::report::json_string(path) + ", \"error\": " +
                                   cpuprobe::report::json_string(cpuprobe::report::located(line, message)) + "}\n";
        return write_output(record) ? Outcome::refused : Outcome::cannot_write;
    }

    // `info`: the machine decoded; null for --raw, which prints the answers as read.
    std::string render(const std::string &path, const DumpedMachine &machine, const cpuprobe::CpuInfo *info,
                       std::size_t machines) {
        if (options_.output == Output::raw) {
            // Machine lines wherever the output holds several machines, so
            // that it reads back as the same machines.
            const bool named = inputs_ > 1 || machines > 1 || !machine.name.empty();
            const std::string name = machine.name.empty() ? path : machine.name;
            return (named ? cpuprobe::dumps::format_machine_line(name) + "\n" : std::string()) +
                   cpuprobe::dumps::format_machine(machine.machine);
        }
        const std::string source = machine.name.empty() ? path : path + " (" + machine.name + ")";
        if (options_.output == Output::leaves) {
            const std::string separator = reported_any_ ? "\n" : "";
            reported_any_ = true;
            return separator +
                   cpuprobe::report::leaves_text(source, cpuprobe::decode::decode_leaf_fields(machine.machine));
        }
        if (options_.output == Output::json) {
            std::vector<std::string> warnings;
            for (const auto &w : machine.warnings) warnings.push_back(cpuprobe::report::located(w.line, w.message));
            return cpuprobe::report::json_report(source, *info, {}, warnings);
        }
        const std::string separator = reported_any_ ? "\n" : "";
        reported_any_ = true;
        return separator + cpuprobe::report::text_report(source, *info, {});
    }

    const Options &options_;
    std::size_t inputs_;
    bool reported_any_ = false;
};

}  // namespace

int report_inputs(const Options &options, const std::vector<Input> &inputs) {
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
