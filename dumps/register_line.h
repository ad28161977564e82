// One CPUID answer as dumps write it, recognised by its whole shape:
//   CPUID 00000004.2: 1c004121 01c0003f 0000003f 00000000      (ours)
//   CPUID 00000004: 1C004121-01C0003F-0000003F-00000000 [SL 02] [L2U: 1 MB]
//   CPUID 00000004  <tab>1C004121-01C0003F-0000003F-00000000       (older tools)
//   CPUID 00000000 :00000006-68747541-444D4163-69746E65
//   CPUID 00000000: 00000001 68747541 444D4163 69746E65
// "CPUID", the leaf in eight hex digits, an optional ".SUB" (hex), an
// optional colon with or without blanks around it, then the four registers
// EAX, EBX, ECX, EDX in eight hex digits each, separated by '-' or blanks.
// Text after a blank is the tool's annotation; a leading "[SL xx]" in it is
// the subleaf (hex). A line that starts "CPUID" and eight hex digits but
// does not go on like this is a broken answer; any other line, "CPUID CPU
// Name : ..." among them, is not an answer at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/registers.h"

namespace cpuprobe::dumps {

enum class RegisterLineShape {
    other,      // not an answer: a header, an annotation, a banner
    answer,     // read into the RegisterLine
    truncated,  // the line ends before its fourth register does
    malformed,  // something else stands where the shape needs a part of it
};

struct RegisterLine {
    uint32_t leaf = 0;
    std::optional<uint32_t> subleaf;  // as ".SUB" or "[SL xx]" gives it; none when the line does not say
    bool dotted = false;              // the subleaf came as ".SUB", as our own format writes it
    Registers registers;
    std::string_view annotation;  // what follows the registers, trimmed; empty when nothing does
};

RegisterLineShape read_register_line(std::string_view line, RegisterLine &out);

}  // namespace cpuprobe::dumps
