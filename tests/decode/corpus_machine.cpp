#include "corpus_machine.h"

#include <gtest/gtest.h>

#include "dump_reader.h"

namespace cpuprobe_test {

const CorpusMachine *corpus_machine(std::string_view path) {
    for (std::size_t i = 0; i < kCorpusMachineCount; ++i) {
        if (kCorpusMachines[i].path == path) return &kCorpusMachines[i];
    }
    ADD_FAILURE() << "no corpus machine " << path;
    return nullptr;
}

cpuprobe::decode::MachineDump read_corpus_dump(const CorpusMachine &machine) {
    std::string text;
    for (const char *const *line = machine.lines; *line; ++line) {
        if (line != machine.lines) text += '\n';
        text += *line;
    }
    cpuprobe::decode::MachineDump dump;
    cpuprobe::decode::DumpError error;
    EXPECT_TRUE(cpuprobe::decode::read_dump(text, dump, error))
        << machine.path << ", line " << error.line << ": " << error.message;
    return dump;
}

}  // namespace cpuprobe_test
