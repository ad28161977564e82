// The two report formats, built from decoded information only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/clock_measurement.h"
#include "model/cpu_info.h"

namespace cpuprobe::report {

// `source` names where the answers came from: "live" or the dump's path.
// The decoder's warnings close it, each wrapped within the report's width.
std::string text_report(const std::string &source, const CpuInfo &info, const Measurement &clock);
// The JSON record's version (docs/cpureport.md, "JSON schema"): raised when
// a key changes its type or meaning, not when keys are added.
constexpr unsigned kJsonSchemaVersion = 2;

// Where a record's machine came from, and what decoded it.
struct Origin {
    // "live", or the dump's path as given ("-" for standard input), followed
    // by " (NAME)" for a machine of a file that names its machines.
    std::string source;
    std::optional<std::string> file;     // the path as given; empty for the live machine
    std::optional<std::string> machine;  // its name inside a file of several machines; else empty
    std::string decoder_version;         // the decode library's version ("1.0.0")
};

// What reading a dump could not use, or decoding could not tell: the dump's
// line it is on (0: on none), the reason, the file of an hwloc folder it is
// in ("" otherwise), and whether decoding found it.
struct Problem {
    unsigned line = 0;
    std::string reason;
    std::string file;
    bool decoding = false;
};

// One line of JSON: a JSON Lines record. `problems` are what reading a dump
// could not use (the live report has none); the record's "warnings" are
// they, then the decoder's (CpuInfo::warnings).
std::string json_report(const Origin &origin, const CpuInfo &info, const Measurement &clock,
                        const std::vector<Problem> &problems = {});

// "12: reason", or the reason alone where it is not on one line, after the
// file of a folder dump it is in ("pu3:12: reason", "pu3: reason"): a
// problem with a dump on one line of text.
std::string located(unsigned line, const std::string &message, const std::string &file = {});

// The record for a dump that cannot be read, on one line: the origin's keys
// and "error", an object of the error's line, reason and file.
std::string error_json(const Origin &origin, const Problem &error);

// A JSON string literal that carries valid UTF-8 as it is. Control
// characters (C0, DEL, C1) become \u00XX escapes, and so does each byte that
// is not part of valid UTF-8, read as Latin-1: the byte E9h alone is
// "\u00e9", where a valid "é" stays as it is. So any register content yields
// valid JSON, and any UTF-8 path comes back exactly.
std::string json_string(const std::string &text);

// Text for a terminal: valid UTF-8 as it is, control characters and bytes
// that are not UTF-8 shown as \xNN per byte (ESC as "\x1b"), never raw.
std::string visible_text(const std::string &text);

// How the text report writes the rate, e.g. "2599.998 MHz"; never cut short.
std::string rate_text(float mhz);

}  // namespace cpuprobe::report
