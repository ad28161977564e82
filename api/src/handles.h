// What the public handles hold. The interface hands out pointers to these
// and nothing else; nothing here is seen by hosts.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cpuprobe_decode.h"
#include "dumps/dump_file.h"
#include "model/clock_measurement.h"
#include "model/cpu_info.h"
#include "model/leaf_fields.h"
#include "model/machine.h"

struct cpuprobe_machine {
    cpuprobe::Machine answers;                           // every logical processor's answers and placement
    std::string name;                                    // a dump's name for it
    std::vector<cpuprobe::dumps::DumpProblem> problems;  // what reading it could not use
    cpuprobe::CpuInfo info;                              // what decoding says of it, worked out once
    std::vector<bool> has;                               // info.features by constant less one, for cpuprobe_machine_has
    bool live = false;                                   // read from this machine

    // Every field of every leaf, worked out the first time it is asked for:
    // most hosts never ask, and a machine is read from any thread.
    const std::vector<cpuprobe::LeafFields> &leaf_fields() const;
    // The same flattened, as the interface hands them out.
    const std::vector<const cpuprobe::LeafField *> &flat_leaf_fields() const;

private:
    struct LazyFields {
        std::once_flag once;
        std::vector<cpuprobe::LeafFields> fields;
        std::vector<const cpuprobe::LeafField *> flat;
    };
    std::unique_ptr<LazyFields> fields_ = std::make_unique<LazyFields>();  // held apart, so a machine moves
};

struct cpuprobe_dump {
    std::vector<cpuprobe_machine> machines;
};

struct cpuprobe_clock {
    cpuprobe::Measurement measurement;
};

namespace cpuprobe::api {

// Decodes `machine.answers` into `machine.info` and `machine.has`.
void decode_machine(cpuprobe_machine &machine);

// The flags `features` names, by constant less one (features.cpp).
std::vector<bool> feature_set(const std::vector<std::string> &features);

// How the reports name where a machine came from, `file` being the host's
// name for its dump (NULL: none): "FILE", "FILE (NAME)" for a machine the
// dump names, the name alone without a file; the live machine "live",
// unless the host names it.
std::string source_label(const cpuprobe_machine &machine, const char *file);

}  // namespace cpuprobe::api
