/*
 * Builds the DumpFile that a format's reader fills through start_machine, open, add and finish.
 * Machines and processors are made only when something needs them: machine() opens one on the
 * first section or answer and moves into it the name and warnings given so far. Each new section
 * closes the one before; close_section drops a section with no answers or no leaf 0, and
 * close_machine drops a machine with no processor that was read and hands its warnings on to the
 * next. Warnings are kept once per exact message text until their machine closes, then marked with
 * how often they came again; finish hands the rest to the last machine.
 */
#include "dumps/sections.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "dumps/lines.h"
#include "dumps/writer.h"
#include "model/cpuid_view.h"

namespace cpuprobe::dumps {
namespace {

// Eight zero-padded lowercase hex digits for messages, as in "0000000d"; the 16-byte buffer holds
// them and the terminating nul.
std::string hex8(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%08x", value);
    return text;
}

// A range's first leaf reports the range's highest leaf. One beyond what
// CpuidView reads (kMaxLeavesPerRange) is no processor's; a value outside
// the range is not a maximum at all (older processors answer 0x80000000 with
// other data) and is left to the decoder.
bool absurd_maximum(uint32_t leaf, uint32_t eax) {
    // Only the four leaves that open a range report a maximum; any other leaf is never absurd.
    if (leaf != 0 && leaf != 0x40000000u && leaf != 0x80000000u && leaf != 0xC0000000u) return false;
    // A top half unlike the leaf's is no maximum for the other ranges (leaf 0x80000000 with EAX
    // 0x00000000 gives false), but for leaf 0 it is absurd: EAX 0x80000008 there claims a basic
    // leaf that cannot exist.
    if ((eax & 0xFFFF0000u) != leaf) return leaf == 0;  // leaf 0's EAX is always a basic leaf
    // The maximum's offset within its range: leaf 0x80000000 with EAX 0x80000008 gives 8, which
    // counts as absurd only when it reaches kMaxLeavesPerRange.
    return eax - leaf >= kMaxLeavesPerRange;
}

}  // namespace

bool dump_error(DumpProblem &error, unsigned line, std::string message) {
    error.line = line;
    error.message = std::move(message);
    return false;
}

// Moving pending_ and next_name_ into the new machine and clearing them means a "# machine:" name
// and early warnings go to the first machine opened after them, once.
DumpedMachine &DumpSections::machine() {
    if (!machine_open_) {
        out_.machines.push_back({std::move(next_name_), {}, std::move(pending_)});
        next_name_.clear();
        pending_.clear();
        machine_open_ = true;
        machine_sections_ = 0;
    }
    return out_.machines.back();
}

// Null before any machine is open, and also when the open machine has no processor yet.
LogicalProcessor *DumpSections::section() {
    if (!machine_open_ || out_.machines.back().machine.processors.empty()) return nullptr;
    return &out_.machines.back().machine.processors.back();
}

void DumpSections::warn(unsigned line, std::string message) { warn_in(file_, line, std::move(message)); }

// The first warning is remembered even when it is later counted as a repeat or left out over the
// cap. A message already kept is only counted; since the key is the whole text, messages that
// differ only in a line number or cpu are kept separately. A new message past kMaxDumpWarnings is
// not entered in repeats_, so each time it comes again it adds one more to warnings_left_out_.
void DumpSections::warn_in(const std::string &file, unsigned line, std::string message) {
    if (!first_warning_) first_warning_ = DumpProblem{line, message, file};
    const auto repeat = repeats_.find(message);
    if (repeat != repeats_.end()) {
        ++repeat->second;
        return;
    }
    if (warnings_ == kMaxDumpWarnings) {
        ++warnings_left_out_;
        return;
    }
    ++warnings_;
    repeats_.emplace(message, 0);
    (machine_open_ ? out_.machines.back().warnings : pending_).push_back({line, std::move(message), file});
}

// Appends "(and N more like it)" where N counts the extra times. Clearing repeats_ makes the next
// machine keep a message again the first time it comes.
void DumpSections::count_repeats(std::vector<DumpProblem> &warnings) {
    for (DumpProblem &w : warnings) {
        const auto repeat = repeats_.find(w.message);
        if (repeat != repeats_.end() && repeat->second > 0) {
            w.message += " (and " + std::to_string(repeat->second) + " more like it)";
        }
    }
    repeats_.clear();
}

// answer_line_ is cleared even when there is no section, so the duplicate check of the next
// section starts empty.
void DumpSections::close_section() {
    LogicalProcessor *const current = section();
    answer_line_.clear();
    if (current == nullptr) return;
    const std::string cpu = " (cpu " + std::to_string(current->number) + ")";
    if (current->cpuid.empty()) {
        // A processor with a placement but no answers stays: it is one the operating system listed
        // and the dump holds nothing of.
        if (current->placement) return;  // listed by the operating system, not read
        // The line is read before pop_back because the warning still needs it once the section is
        // gone.
        const unsigned line = section_line_;
        out_.machines.back().machine.processors.pop_back();
        if (warn_empty_) warn_in(section_file_, line, "section without CPUID lines" + cpu);
        return;
    }
    // A section that has answers but no leaf 0 is dropped too; the first of these becomes finish's
    // error if no machine remains.
    if (!current->cpuid.has(0, 0)) {
        const unsigned line = section_line_;
        const std::size_t answers = current->cpuid.answers().size();
        out_.machines.back().machine.processors.pop_back();
        if (!first_left_out_) first_left_out_ = DumpProblem{line, "section without leaf 0" + cpu, section_file_};
        warn_in(section_file_, line,
                "section without leaf 0" + cpu + ": its " + std::to_string(answers) + " answers are left out");
    }
}

void DumpSections::close_machine() {
    close_section();
    if (!machine_open_) return;
    DumpedMachine &m = out_.machines.back();
    count_repeats(m.warnings);
    machine_open_ = false;
    const auto read = [](const LogicalProcessor &p) { return !p.cpuid.empty(); };
    // Processors kept only for their placement have no answers, so they do not keep a machine
    // alive.
    if (std::any_of(m.machine.processors.begin(), m.machine.processors.end(), read)) return;
    // Nothing of it was usable: what was said about it goes to the next machine.
    std::vector<DumpProblem> said = std::move(m.warnings);
    const std::string name = m.name;
    out_.machines.pop_back();
    // Put in front of pending_ so they come before the warning below, which goes to pending_ now
    // that no machine is open.
    pending_.insert(pending_.begin(), said.begin(), said.end());
    if (!name.empty()) warn(0, "machine " + quoted_excerpt(name) + " holds no processor that was read");
}

void DumpSections::start_machine(std::string name) {
    close_machine();
    // A name still waiting here was never taken by machine(): its "# machine:" line had no section
    // or answer after it.
    if (!next_name_.empty()) warn(0, "machine " + quoted_excerpt(next_name_) + " holds no processor that was read");
    next_name_ = std::move(name);
}

// Closing the previous section first can drop it, so the number passed may follow a section that
// no longer exists. The cap counts sections per machine; the line and file are kept for
// close_section's warnings.
bool DumpSections::open(unsigned number, unsigned line, DumpProblem &error, std::optional<Placement> placement) {
    close_section();
    DumpedMachine &current = machine();
    if (machine_sections_ == kMaxDumpSections) {
        error.file = file_;
        return dump_error(error, line, "more than " + std::to_string(kMaxDumpSections) + " sections");
    }
    ++sections_;
    ++machine_sections_;
    current.machine.processors.push_back({{}, number, placement});
    section_line_ = line;
    section_file_ = file_;
    return true;
}

bool DumpSections::add(uint32_t leaf, uint32_t subleaf, const Registers &r, unsigned line, DumpProblem &error) {
    const LogicalProcessor *current = section();
    // Leaf 0 after other answers begins the next processor: dumps that
    // separate processors by blank lines, or not at all.
    const bool next_processor = current && leaf == 0 && subleaf == 0 && !current->cpuid.empty() &&
                                !(current->cpuid.answers().size() == 1 && current->cpuid.has(0, 0));
    if (current == nullptr || next_processor) {
        // The new processor is numbered one past the current one, or 0 when there is none: a dump
        // without headers reads as cpu 0, 1, 2.
        const unsigned number = current ? current->number + 1 : 0;
        if (!open(number, line, error)) return false;
    }
    // Set before any check can fail, so that finish can tell broken answers apart from a file with
    // no CPUID lines at all.
    any_answer_ = true;
    RecordedCpuid &cpu = section()->cpuid;
    const auto given = answer_line_.find({leaf, subleaf});
    if (given != answer_line_.end()) {
        // Two lines with identical registers are accepted as one; differing registers fail and
        // name the first line and this one.
        if (cpu.query(leaf, subleaf) == r) return true;  // the same answer again
        return dump_error(error, line,
                          answer_key(leaf, subleaf) + " given twice with different answers (lines " +
                              std::to_string(given->second) + " and " + std::to_string(line) + ")");
    }
    if (cpu.answers().size() == kMaxSectionAnswers) {
        return dump_error(error, line, "more than " + std::to_string(kMaxSectionAnswers) + " answers in one section");
    }
    // An absurd maximum only warns: the answer is still stored, and leaves past the bound are
    // simply not decoded.
    if (subleaf == 0 && absurd_maximum(leaf, r.eax)) {
        warn(line, "leaf " + hex8(leaf) + " reports the highest leaf " + hex8(r.eax) +
                       ", beyond any processor's: leaves past " + hex8((leaf & 0xFFFF0000u) + kMaxLeavesPerRange - 1) +
                       " are not decoded");
    }
    cpu.set(leaf, subleaf, r);
    answer_line_.emplace(std::make_pair(leaf, subleaf), line);
    return true;
}

// Unlike add, this skips the duplicate check and does not record a line, and it does nothing
// before the first section.
void DumpSections::replace(uint32_t leaf, uint32_t subleaf, const Registers &r) {
    if (LogicalProcessor *current = section()) current->cpuid.set(leaf, subleaf, r);
}

bool DumpSections::has(uint32_t leaf, uint32_t subleaf) const {
    return machine_open_ && !out_.machines.back().machine.processors.empty() &&
           out_.machines.back().machine.processors.back().cpuid.has(leaf, subleaf);
}

// When no machine remains, the error is chosen in this order: the first section dropped for
// lacking leaf 0, then the first warning if no answer was ever added (every CPUID line broken),
// then a general message.
bool DumpSections::finish(DumpProblem &error) {
    close_machine();
    if (out_.machines.empty()) {
        if (first_left_out_) {
            error.file = first_left_out_->file;
            return dump_error(error, first_left_out_->line, first_left_out_->message);
        }
        if (!any_answer_ && first_warning_) {
            error.file = first_warning_->file;
            return dump_error(error, first_warning_->line, first_warning_->message);
        }
        return dump_error(error, 0, any_answer_ ? "no processor with leaf 0" : "no CPUID lines: not a CPUID dump");
    }
    // Warnings left in pending_, such as those of dropped machines after the last one kept, end up
    // on the last machine with their repeat counts.
    count_repeats(pending_);
    std::vector<DumpProblem> &last = out_.machines.back().warnings;
    last.insert(last.end(), pending_.begin(), pending_.end());
    if (warnings_left_out_ > 0) {
        last.push_back({0, std::to_string(warnings_left_out_) + " more warnings left out", {}});
    }
    return true;
}

}  // namespace cpuprobe::dumps
