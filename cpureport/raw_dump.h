// --raw's text of one machine, in the format --raw=FORMAT chose: the same
// for the live machine and for saved dumps.
#pragma once

#include <string>

#include "command_line.h"
#include "model/machine.h"

namespace cpureport {

std::string raw_dump(const cpuprobe::Machine &machine, RawFormat format);

}  // namespace cpureport
