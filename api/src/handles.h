// What the public handles hold. The interface hands out pointers to these
// and nothing else; nothing here is seen by hosts.
#pragma once

#include <string>
#include <vector>

#include "cpuprobe_decode.h"
#include "dumps/dump_file.h"
#include "model/clock_measurement.h"
#include "model/cpu_info.h"
#include "model/machine.h"

struct cpuprobe_machine {
    cpuprobe::Machine answers;                           // every logical processor's answers and placement
    std::string name;                                    // a dump's name for it
    std::vector<cpuprobe::dumps::DumpProblem> problems;  // what reading it could not use
    cpuprobe::CpuInfo info;                              // what decoding says of it, worked out once
    bool live = false;                                   // read from this machine
};

struct cpuprobe_dump {
    std::vector<cpuprobe_machine> machines;
};

struct cpuprobe_clock {
    cpuprobe::Measurement measurement;
};

namespace cpuprobe::api {

// Decodes `machine.answers` into `machine.info`.
void decode_machine(cpuprobe_machine &machine);

}  // namespace cpuprobe::api
