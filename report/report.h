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
// One line of JSON: a JSON Lines record. `warnings` ("LINE: reason", see
// located()) are what reading a dump could not use (the live report has
// none); the record's "warnings" are they, then the decoder's
// (CpuInfo::warnings).
std::string json_report(const std::string &source, const CpuInfo &info, const Measurement &clock,
                        const std::vector<std::string> &warnings = {});

// "12: reason", or the reason alone where it is not on one line, after the
// file of a folder dump it is in ("pu3:12: reason", "pu3: reason"): a
// problem with a dump as the JSON's warnings and the error record give it.
std::string located(unsigned line, const std::string &message, const std::string &file = {});

// The record for a dump that cannot be read: {"source": ..., "error": ...}
// on one line, `error` as located() gives it.
std::string error_json(const std::string &source, const std::string &error);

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
