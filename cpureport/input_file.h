// Reading what --input names, as other command-line tools do: "-" is
// standard input; a file is read into a buffer of its own size, at most one
// byte past the largest dump read_dump_file accepts, so a huge file costs no
// more than that. What cannot hold a dump is refused at once, before
// anything is read from it, so nothing waits for input that never comes:
// folders, devices (on Windows the reserved names CON, PRN, AUX, NUL, COM1-9
// and LPT1-9, with any extension, in any folder), and pipes and FIFOs other
// than standard input. Each platform has its own file: input_file_windows.cpp,
// input_file_posix.cpp.
#pragma once

#include <string>
#include <vector>

namespace cpureport {

// One input to report: a path, or why there is nothing to read for it.
struct Input {
    std::string path;   // UTF-8, as given or as a pattern expanded to
    std::string error;  // set when the argument names no file at all (a pattern nothing matches)
};

// Returns false with `error` set to one line without the path (e.g.
// "cannot read: it is a folder").
bool read_input_file(const std::string &path, std::string &text, std::string &error);
bool read_standard_input(std::string &text, std::string &error);

// The arguments as inputs. On Windows, whose shells leave wildcards to the
// program, an argument with '*' or '?' in its last part stands for the
// files it matches, sorted by name; one that matches none is an input with
// that error. Elsewhere the shell has expanded them.
std::vector<Input> expand_inputs(const std::vector<std::string> &arguments);

// The name standard input goes by.
constexpr const char *kStandardInput = "-";

}  // namespace cpureport
