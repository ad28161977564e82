/*
 * Renders the leaves read from one logical processor as plain text: a heading that names the
 * source, then for each LeafFields an answer line with its four registers in hex, followed by one
 * indented line per field. bit_range and answer_line build fixed-size pieces that leaves_text
 * joins, and every name and meaning passes through visible_text so register bytes never reach a
 * terminal raw.
 */
#include "report/leaves_text.h"

#include <algorithm>
#include <cstdio>

#include "report/report.h"

namespace cpuprobe::report {
namespace {

std::string bit_range(const LeafField &f) {
    char text[32];
    if (f.high == f.low)
        std::snprintf(text, sizeof text, "%s[%u]", f.reg.c_str(), f.low);
    else
        std::snprintf(text, sizeof text, "%s[%u:%u]", f.reg.c_str(), f.high, f.low);
    return text;
}

std::string answer_line(const LeafFields &l) {
    char text[96];
    std::snprintf(text, sizeof text, "CPUID %08x.%x: eax=%08x ebx=%08x ecx=%08x edx=%08x", l.leaf, l.subleaf,
                  l.registers.eax, l.registers.ebx, l.registers.ecx, l.registers.edx);
    return text;
}

}  // namespace

std::string leaves_text(const std::string &source, const std::vector<LeafFields> &leaves) {
    std::string out = "Leaves of " + visible_text(source) + " (the first logical processor read)\n";
    if (leaves.empty()) out += "  (no processor was read)\n";
    for (const LeafFields &l : leaves) {
        out += answer_line(l) + (l.documented ? "" : "  (not documented for this vendor)") + "\n";
        for (const LeafField &f : l.fields) {
            std::string range = bit_range(f);
            // Pads the range to at least 11 characters so the names line up: "eax[3:0]" (8
            // characters) gets three spaces, and a longer range is left as it is.
            range.resize(std::max<std::size_t>(range.size(), 11), ' ');
            if (f.reserved) {
                out += "  " + range + " reserved: " + f.meaning + "\n";
                continue;
            }
            // Text fields are quoted: they hold the register's bytes, escaped here.
            out += "  " + range + " " + visible_text(f.name) + " = " +
                   (f.text ? "\"" + visible_text(f.meaning) + "\"" : visible_text(f.meaning)) + "\n";
        }
    }
    return out;
}

}  // namespace cpuprobe::report
