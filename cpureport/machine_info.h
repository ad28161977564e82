// A machine as the reports take it: decoded, with the processors the
// operating system has switched off (Machine::offline), which decoding does
// not read, carried over, live and from a dump alike.
#pragma once

#include "decode/decode.h"
#include "model/machine.h"

namespace cpureport {

inline cpuprobe::CpuInfo machine_info(const cpuprobe::Machine &machine) {
    cpuprobe::CpuInfo info = cpuprobe::decode::decode(machine);
    info.offline_processors = machine.offline;
    return info;
}

}  // namespace cpureport
