// --input: each saved dump read, decoded and reported in turn, the same on
// every platform. A file that cannot be used gets one line on stderr
// ("cpureport: FILE:LINE: reason") and, with --json, one line on stdout
// (its "error" an object of the line, reason and file), so a pipeline sees
// every file; what a file that reads could not use gets "cpureport:
// FILE:LINE: warning: reason" each and an object in the "warnings" list of
// its JSON record, and so does what decoding it could not tell
// ("cpureport: FILE: warning: reason", after the reader's; --raw decodes
// nothing). --strict refuses a file with its first warning instead.
#pragma once

#include <vector>

#include "command_line.h"
#include "inputs.h"

namespace cpureport {

// The exit status: 0, 3 when some input was refused (the others were still
// reported), 4 at the first output that could not be written.
int report_inputs(const Options &options, const std::vector<Input> &inputs);

}  // namespace cpureport
