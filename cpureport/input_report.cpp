#include "input_report.h"

#include <cstdio>
#include <string>

#include "decode/decode.h"
#include "decode/details/leaf_fields.h"
#include "dumps/folder_reader.h"
#include "dumps/reader.h"
#include "dumps/writer.h"
#include "output.h"
#include "raw_dump.h"
#include "report/leaves_text.h"
#include "report/report.h"

namespace cpureport {
namespace {

using cpuprobe::dumps::DumpedMachine;
using cpuprobe::dumps::DumpFile;
using cpuprobe::dumps::DumpProblem;

// As the JSON gives a problem: located()'s "12: reason", after the file of
// a folder it is in ("pu3:12: reason", "pu3: reason").
std::string with_place(const DumpProblem &problem) {
    const std::string located = cpuprobe::report::located(problem.line, problem.message);
    return problem.file.empty() ? located : problem.file + ":" + (problem.line ? "" : " ") + located;
}

// "dump.txt:12:", "hwloc/pu3:12:", or "dump.txt:" where it is not on one line.
std::string where(const std::string &path, const DumpProblem &problem) {
    const std::string file = problem.file.empty() ? path : path_in(path, problem.file);
    return file + ":" + (problem.line ? std::to_string(problem.line) + ":" : std::string());
}

enum class Outcome { reported, refused, cannot_write };

// A folder of one machine's files: each file it names read, then the whole
// read as one dump. Reading stops once the files pass the size of the
// largest dump, which read_dump_folder then refuses.
bool read_folder(const Input &input, DumpFile &file, DumpProblem &fault) {
    std::vector<std::string> texts;
    texts.reserve(input.parts.size());
    std::vector<cpuprobe::dumps::FolderFile> files;
    std::size_t bytes = 0;
    for (const std::string &part : input.parts) {
        std::string error;
        texts.emplace_back();
        if (!read_input_file(path_in(input.path, part), texts.back(), error)) {
            fault = {0, error, part};
            return false;
        }
        files.push_back({part, texts.back()});
        bytes += texts.back().size();
        if (bytes > cpuprobe::dumps::kMaxDumpBytes) break;
    }
    return cpuprobe::dumps::read_dump_folder(files, file, fault);
}

class Reporter {
public:
    Reporter(const Options &options, std::size_t inputs) : options_(options), inputs_(inputs) {}

    Outcome report(const Input &input) {
        DumpFile file;
        {
            DumpProblem fault;
            if (!input.error.empty()) return refuse(input.path, {0, input.error, {}});
            if (input.folder) {
                if (!read_folder(input, file, fault)) return refuse(input.path, fault);
            } else {
                std::string text, error;
                const bool read = input.path == kStandardInput ? read_standard_input(text, error)
                                                               : read_input_file(input.path, text, error);
                if (!read) return refuse(input.path, {0, error, {}});
                if (!cpuprobe::dumps::read_dump_file(text, file, fault)) return refuse(input.path, fault);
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
                if (!machine.warnings.empty()) return refuse(input.path, machine.warnings.front());
                if (m < infos.size() && !infos[m].warnings.empty()) {
                    return refuse(input.path, {0, infos[m].warnings.front(), {}});
                }
            }
        }
        if (options_.output == Output::raw && options_.raw_format == RawFormat::cpuid && file.machines.size() > 1) {
            return refuse(input.path, {0,
                                       "holds " + std::to_string(file.machines.size()) +
                                           " machines, and cpuid's raw format (--raw=cpuid) one",
                                       {}});
        }
        for (std::size_t m = 0; m < file.machines.size(); ++m) {
            for (const auto &warning : file.machines[m].warnings) {
                complain(where(input.path, warning) + " warning: " + warning.message);
            }
            if (m < infos.size()) {
                for (const std::string &warning : infos[m].warnings) {
                    complain(where(input.path, DumpProblem{}) + " warning: " + warning);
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
    Outcome refuse(const std::string &path, const DumpProblem &problem) {
        complain(where(path, problem) + " " + problem.message);
        if (options_.output != Output::json) return Outcome::refused;
        const std::string record = "{\"source\": " + cpuprobe::report::json_string(path) +
                                   ", \"error\": " + cpuprobe::report::json_string(with_place(problem)) + "}\n";
        return write_output(record) ? Outcome::refused : Outcome::cannot_write;
    }

    // `info`: the machine decoded; null for --raw, which prints the answers as read.
    std::string render(const std::string &path, const DumpedMachine &machine, const cpuprobe::CpuInfo *info,
                       std::size_t machines) {
        if (options_.output == Output::raw) {
            if (options_.raw_format == RawFormat::cpuid) return raw_dump(machine.machine, RawFormat::cpuid);
            // Machine lines wherever the output holds several machines, so
            // that it reads back as the same machines.
            const bool named = inputs_ > 1 || machines > 1 || !machine.name.empty();
            const std::string name = machine.name.empty() ? path : machine.name;
            return (named ? cpuprobe::dumps::format_machine_line(name) + "\n" : std::string()) +
                   raw_dump(machine.machine, RawFormat::cpureport);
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
            for (const auto &w : machine.warnings) warnings.push_back(with_place(w));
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
