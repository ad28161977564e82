// Builds a MachineDump section by section as a format's reader finds them,
// and holds every format to the same rules: bounded counts, no answer given
// twice in one section, leaf 0 in every section, and maximum leaves no
// processor reports.
#pragma once

#include <cstdint>
#include <string>

#include "dump/machine_dump.h"

namespace cpuprobe::decode {

// Fails with `message` at `line`; returns false so readers can return it.
bool dump_error(DumpError &error, unsigned line, std::string message);

class DumpSections {
public:
    explicit DumpSections(MachineDump &out) : out_(out) {}

    // A section header at `line`: the previous section ends here.
    bool open(unsigned number, unsigned line, DumpError &error);

    // One answer; before any header, the first answer opens section 0.
    bool add(uint32_t leaf, uint32_t subleaf, const Registers &r, unsigned line, DumpError &error);
    // Overwrites an answer this section already has.
    void replace(uint32_t leaf, uint32_t subleaf, const Registers &r);

    bool has(uint32_t leaf, uint32_t subleaf) const;
    bool in_section() const { return !out_.processors.empty(); }
    bool current_is_empty() const;  // no section yet, or one without answers

    // Checks the last section; a dump without any fails.
    bool finish(DumpError &error);

private:
    bool close(DumpError &error) const;

    MachineDump &out_;
    unsigned section_line_ = 0;  // the current section's header, or its first answer
};

}  // namespace cpuprobe::decode
