// A section of a dump whose answers may not say their subleaf, as the
// register-dump tools and cpuid's older raw output list them: its answers
// are kept until the section ends, when each untold subleaf is the one its
// place in the leaf's list gives. As far as the tool went, a leaf's answers
// list its subleaves in the order its rule enumerates them
// (model/leaf_walk.h): 0, 1, 2, ... for most; for the bitmap leaves (0xF,
// 0x10, 0x23, 0x80000020) the subleaves subleaf 0 names; for leaf 0xD
// subleaf 1, where the tool lists it (older ones leave it out), then the
// XSAVE components. A list longer than the rule names is subleaves 0, 1,
// 2, ... in order. A leaf documented without subleaves given twice must
// give the same answer.
//
// Headers with no answer between them name the same processor; a header
// with none under it is passed over; a leaf-0 answer after other answers
// starts the next processor (dumps that separate processors by blank lines,
// or not at all), numbered one past the last.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dumps/sections.h"

namespace cpuprobe::dumps {

struct ListedAnswer {
    uint32_t leaf;
    std::optional<uint32_t> subleaf;  // none when the line does not say
    Registers registers;
    unsigned line;
};

class ListedSection {
public:
    explicit ListedSection(DumpSections &sections) : sections_(sections) {}

    // A header at `line`, with the processor's number where it gives one.
    bool header(std::optional<uint32_t> number, unsigned line, DumpProblem &error);
    bool add(const ListedAnswer &answer, DumpProblem &error);
    // Hands the section to `sections`, every answer with its subleaf.
    bool end(DumpProblem &error);
    // Whether a section of this number was handed on.
    bool has(uint32_t number) const;

private:
    void assign_subleaves();

    DumpSections &sections_;
    std::vector<ListedAnswer> answers_;
    std::optional<uint32_t> header_number_;
    unsigned header_line_ = 0;
    uint32_t next_number_ = 0;
    bool has_other_than_leaf0_ = false;
    std::vector<uint32_t> numbers_;  // of every section handed on
};

}  // namespace cpuprobe::dumps
