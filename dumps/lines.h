// The text side of reading dumps, shared by the three formats: lines counted
// from 1 and trimmed, a cursor over one line's words and numbers, and a short
// printable excerpt of a line for error messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/ascii.h"

namespace cpuprobe::dumps {

// The lines of a text in order, each without its end and trimmed of blanks
// on both sides.
class DumpLines {
public:
    explicit DumpLines(std::string_view text) : rest_(text) {}
    bool next(std::string_view &line);
    unsigned number() const { return number_; }  // of the line `next` gave last
    bool ended() const { return ended_; }        // whether that line had its line end (a cut file's last has none)

private:
    std::string_view rest_;
    unsigned number_ = 0;
    bool ended_ = false;
};

// Reads one line left to right; each call consumes what it matched and
// nothing when it fails.
class LineCursor {
public:
    explicit LineCursor(std::string_view line) : rest_(line) {}

    bool literal(std::string_view text);
    bool blanks();  // one or more
    void skip_blanks() { blanks(); }
    bool hex_word(uint32_t &value);  // exactly eight hex digits, as every dump writes registers
    bool hex(uint32_t &value);       // one to eight hex digits
    bool decimal(uint32_t &value);   // one to nine decimal digits

    bool at_end() const { return rest_.empty(); }
    bool next_is_hex_digit() const;
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

// `line` as a message may quote it: in double quotes, at most 40 characters,
// anything outside printable ASCII shown as '?'.
std::string quoted_excerpt(std::string_view line);

}  // namespace cpuprobe::dumps
