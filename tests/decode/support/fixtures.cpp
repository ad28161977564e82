#include "fixtures.h"

#include <gtest/gtest.h>

#include <utility>

#include "dumps/reader.h"

namespace cpuprobe_test {

DumpRead read(std::string_view text) {
    DumpRead r;
    cpuprobe::dumps::DumpFile file;
    if (!cpuprobe::dumps::read_dump_file(text, file, r.error)) return r;
    if (file.machines.size() > 1) {  // refused, in the library's words for it
        cpuprobe::Machine several;
        cpuprobe::dumps::read_dump(text, several, r.error);
        return r;
    }
    r.ok = true;
    r.machine = std::move(file.machines.front().machine);
    r.warnings = std::move(file.machines.front().warnings);
    return r;
}

cpuprobe::Machine read_machine(std::string_view text, std::string_view what) {
    DumpRead r = read(text);
    EXPECT_TRUE(r.ok) << what << ", line " << r.error.line << ": " << r.error.message;
    return std::move(r.machine);
}

std::string text_of(const CorpusMachine &machine) {
    std::string text;
    for (const char *const *piece = machine.text; *piece; ++piece) text += *piece;
    return text;
}

cpuprobe::Machine corpus_dump(const CorpusMachine &machine) { return read_machine(text_of(machine), machine.path); }

cpuprobe::Machine corpus_dump(std::string_view path) {
    for (std::size_t i = 0; i < kCorpusMachineCount; ++i) {
        if (kCorpusMachines[i].path == path) return corpus_dump(kCorpusMachines[i]);
    }
    ADD_FAILURE() << "no corpus machine " << path;
    return {};
}

cpuprobe::RecordedCpuid first_processor(std::string_view text) {
    const auto machine = read_machine(text);
    return machine.processors.empty() ? cpuprobe::RecordedCpuid{} : machine.processors.front().cpuid;
}

std::string dump_comment(std::string_view text, const std::string &key) {
    const std::string marker = "#   " + key + ": ";
    const auto start = text.find(marker);
    if (start == std::string_view::npos) return {};
    const auto value = start + marker.size();
    return std::string(text.substr(value, text.find('\n', value) - value));
}

}  // namespace cpuprobe_test
