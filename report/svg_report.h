// The machine as a picture: one self-contained SVG (no scripts, no fonts
// or links from elsewhere) of its packages, dies, cache copies, cores and
// logical processors, drawn from the decoded map (report/machine_picture.h)
// alone, with what is unknown said beneath it.
#pragma once

#include <string>

#include "model/cpu_info.h"

namespace cpuprobe::report {

// `source` names where the answers came from, as in the other reports.
std::string svg_report(const std::string &source, const CpuInfo &info);

}  // namespace cpuprobe::report
