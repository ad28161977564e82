// Builds a DumpFile machine by machine and section by section as a format's
// reader finds them, and holds every format to the same rules:
//   - an answer given again is kept once; a different answer for the same
//     leaf and subleaf of one processor fails, naming both lines;
//   - leaf 0 after other answers starts the next processor;
//   - a section without answers is left out (unless it is a processor the
//     operating system listed but the dump could not read: our own format
//     gives those with their placement), and so is a section without leaf 0,
//     with a warning;
//   - counts are bounded (dump_file.h), and maximum leaves no processor
//     reports are read only as far as the decoder's view reads.
// Warnings go to the machine being read; one said again is counted, not
// repeated, so a fault in every section of a large dump is one warning.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "dumps/dump_file.h"

namespace cpuprobe::dumps {

// Fails with `message` at `line`; returns false so readers can return it.
bool dump_error(DumpProblem &error, unsigned line, std::string message);

class DumpSections {
public:
    explicit DumpSections(DumpFile &out) : out_(out) {}

    // Whether a section without answers earns a warning: in formats whose
    // writers never leave one empty (ours, libcpuid's), it means a cut file;
    // register-dump tools print headers with nothing under them.
    void warn_about_empty_sections(bool warn) { warn_empty_ = warn; }

    // "# machine: NAME": the sections that follow are another machine's.
    void start_machine(std::string name);

    // A section header at `line`: the previous section ends here.
    bool open(unsigned number, unsigned line, DumpProblem &error, std::optional<Placement> placement = std::nullopt);

    // A processor of the current machine that the operating system had
    // switched off ("# offline:" in our own format).
    void offline(unsigned number) { machine().machine.offline.push_back(number); }

    // One answer; before any header the first answer opens section 0.
    bool add(uint32_t leaf, uint32_t subleaf, const Registers &r, unsigned line, DumpProblem &error);
    // Overwrites an answer this section already has.
    void replace(uint32_t leaf, uint32_t subleaf, const Registers &r);

    bool has(uint32_t leaf, uint32_t subleaf) const;
    std::size_t sections_opened() const { return sections_; }  // changes when a section begins

    void warn(unsigned line, std::string message);

    // The file of a folder the lines that follow come from, for the
    // problems found in them ("pu3"); empty for a dump read as one file.
    void set_file(std::string name) { file_ = std::move(name); }
    const std::string &file() const { return file_; }

    // Ends the last section and machine. Fails when no processor with
    // answers remains in the file.
    bool finish(DumpProblem &error);

private:
    DumpedMachine &machine();     // the current one, made when there is none
    LogicalProcessor *section();  // the current one; null before the first
    void close_section();
    void close_machine();
    void count_repeats(std::vector<DumpProblem> &warnings);  // says how often each was given again
    void warn_in(const std::string &file, unsigned line, std::string message);

    DumpFile &out_;
    bool warn_empty_ = true;
    bool machine_open_ = false;
    std::string next_name_;                               // for the machine the next section opens
    std::map<RecordedCpuid::Key, unsigned> answer_line_;  // of the current section's answers
    unsigned section_line_ = 0;                           // the current section's header, or its first answer
    std::size_t sections_ = 0;                            // opened in the whole file
    std::size_t machine_sections_ = 0;                    // opened in the current machine
    std::string file_;                                    // of a folder, where the lines come from
    std::string section_file_;                            // where the current section's lines came from
    std::vector<DumpProblem> pending_;                    // given before the first machine
    std::map<std::string, std::size_t> repeats_;          // of each warning given since the last machine ended
    std::size_t warnings_ = 0;                            // kept, over the whole file
    std::size_t warnings_left_out_ = 0;                   // beyond kMaxDumpWarnings
    std::optional<DumpProblem> first_left_out_;           // the first section left out, for when none remains
    std::optional<DumpProblem> first_warning_;            // for a file whose every CPUID line was broken
    bool any_answer_ = false;
};

}  // namespace cpuprobe::dumps
