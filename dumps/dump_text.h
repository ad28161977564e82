// The text of one dump file, checked as every format's is before it is
// read: a UTF-8 BOM and the padding after the last line (NUL or Ctrl-Z
// bytes, which some tools and file systems leave) are taken off; UTF-16, a
// file over kMaxDumpBytes, one that is mostly not text and an empty one are
// refused.
#pragma once

#include <cstddef>
#include <string_view>

#include "dumps/sections.h"

namespace cpuprobe::dumps {

struct DumpText {
    std::string_view lines;     // what the formats read
    std::size_t padding = 0;    // bytes of padding after the last line
    unsigned padding_line = 0;  // where the padding starts
};

bool check_dump_text(std::string_view text, DumpText &out, DumpProblem &error);

// The warning about the padding, where there is any.
void warn_about_padding(const DumpText &text, DumpSections &sections);

}  // namespace cpuprobe::dumps
