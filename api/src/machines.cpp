// Getting a machine: from a dump's text, from answers the host collected,
// and the walk that collects them through the host's own CPUID.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "api/src/handles.h"
#include "api/src/status.h"
#include "decode/decode.h"
#include "dumps/reader.h"
#include "files/dump_path.h"
#include "model/leaf_walk.h"

namespace cpuprobe::api {

// Order matters: feature_set reads info.features, which decode has just produced. The function
// must run again whenever answers change, or info and has would describe the old answers.
void decode_machine(cpuprobe_machine &machine) {
    machine.info = decode::decode(machine.answers);
    machine.has = feature_set(machine.info.features);
}

namespace {

// The host's CPUID as the walk's source of answers.
class HostCpuid final : public CpuidSource {
public:
    // The host's function pointer and context are stored, and the context is passed back unchanged
    // on each query.
    HostCpuid(cpuprobe_cpuid_fn cpuid, void *context) : cpuid_(cpuid), context_(context) {}
    Registers query(uint32_t leaf, uint32_t subleaf) const override {
        // The registers start at zero, so a callback that writes nothing yields zeros rather than
        // stack garbage.
        uint32_t r[4] = {0, 0, 0, 0};
        cpuid_(context_, leaf, subleaf, r);
        // The callback fills r in eax, ebx, ecx, edx order, the same order used to build Registers
        // in cpuprobe_machine_from_answers.
        return {r[0], r[1], r[2], r[3]};
    }

private:
    cpuprobe_cpuid_fn cpuid_;
    void *context_;
};

// A dump file's machines, each decoded, as the interface hands them out.
std::unique_ptr<cpuprobe_dump> dump_of(cpuprobe::dumps::DumpFile &file) {
    // Each DumpedMachine is moved from, leaving the caller's `file` holding emptied entries.
    auto out = std::make_unique<cpuprobe_dump>();
    for (cpuprobe::dumps::DumpedMachine &m : file.machines) {
        // Each machine is built and decoded, then moved into the vector. The move works because
        // fields_ keeps the non-movable once_flag behind a pointer.
        cpuprobe_machine machine;
        machine.answers = std::move(m.machine);
        machine.name = std::move(m.name);
        machine.problems = std::move(m.warnings);
        decode_machine(machine);
        out->machines.push_back(std::move(machine));
    }
    return out;
}

// "processor 3 (the host's number 7): " for messages about one processor.
std::string processor_text(std::size_t index, const cpuprobe_processor &p) {
    // For index 3 and host number 7 this gives "processor 3 (number 7): ".
    return "processor " + std::to_string(index) + " (number " + std::to_string(p.number) + "): ";
}

}  // namespace

}  // namespace cpuprobe::api

using namespace cpuprobe::api;

extern "C" {

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_read_dump(const char *text, size_t size, cpuprobe_dump **dump,
                                                        cpuprobe_message *message) {
    return guarded(message, [&] {
        if (!dump) return fail(message, CPUPROBE_E_ARGUMENT, "no place for the dump (dump is NULL)");
        // A NULL text with size 0 is read as an empty dump, via the "" substituted below.
        if (!text && size != 0) return fail(message, CPUPROBE_E_ARGUMENT, "text is NULL");
        // A size past the bound is refused before a byte of the text is read.
        if (size > cpuprobe::dumps::kMaxDumpBytes) {
            return fail(
                message, CPUPROBE_E_ARGUMENT,
                "over " + std::to_string(cpuprobe::dumps::kMaxDumpBytes >> 20) + " MiB: too large for a CPUID dump");
        }
        cpuprobe::dumps::DumpFile file;
        cpuprobe::dumps::DumpProblem error;
        // On failure, the problem's line and file travel into the host's message.
        if (!cpuprobe::dumps::read_dump_file(std::string_view(text ? text : "", size), file, error)) {
            return fail(message, CPUPROBE_E_DUMP, error.message, error.line, error.file);
        }
        *dump = dump_of(file).release();
        return CPUPROBE_OK;
    });
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_read_dump_path(const char *path, cpuprobe_dump **dump,
                                                             cpuprobe_message *message) {
    return guarded(message, [&] {
        if (!dump) return fail(message, CPUPROBE_E_ARGUMENT, "no place for the dump (dump is NULL)");
        if (!path) return fail(message, CPUPROBE_E_ARGUMENT, "path is NULL");
        cpuprobe::dumps::DumpFile file;
        cpuprobe::dumps::DumpProblem error;
        // A file that cannot be read gives CPUPROBE_E_IO, and a file that is read but is not a
        // dump gives CPUPROBE_E_DUMP. This lets a host tell the two apart.
        switch (cpuprobe::files::read_dump_path(path, file, error)) {
            case cpuprobe::files::PathRead::read: break;
            case cpuprobe::files::PathRead::cannot_read:
                return fail(message, CPUPROBE_E_IO, error.message, error.line, error.file);
            case cpuprobe::files::PathRead::not_a_dump:
                return fail(message, CPUPROBE_E_DUMP, error.message, error.line, error.file);
        }
        *dump = dump_of(file).release();
        return CPUPROBE_OK;
    });
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_dump_machine_count(const cpuprobe_dump *dump, size_t *count) {
    if (!dump || !count) return CPUPROBE_E_ARGUMENT;
    *count = dump->machines.size();
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_dump_machine(const cpuprobe_dump *dump, size_t index,
                                                           const cpuprobe_machine **machine) {
    // The pointer is borrowed from the dump's vector. It dies with cpuprobe_dump_free and must not
    // be passed to cpuprobe_machine_free.
    if (!dump || !machine || index >= dump->machines.size()) return CPUPROBE_E_ARGUMENT;
    *machine = &dump->machines[index];
    return CPUPROBE_OK;
}

// This frees every machine in the dump, and each pointer cpuprobe_dump_machine handed out dies
// with it.
void CPUPROBE_DECODE_CALL cpuprobe_dump_free(cpuprobe_dump *dump) { delete dump; }

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_from_answers(const cpuprobe_processor *processors, size_t count,
                                                                   cpuprobe_machine **machine,
                                                                   cpuprobe_message *message) {
    return guarded(message, [&] {
        if (!machine) return fail(message, CPUPROBE_E_ARGUMENT, "no place for the machine (machine is NULL)");
        if (!processors || count == 0) return fail(message, CPUPROBE_E_ARGUMENT, "no processors given");
        if (count > CPUPROBE_MAX_PROCESSORS) {
            return fail(message, CPUPROBE_E_ARGUMENT,
                        std::to_string(count) + " processors: more than " + std::to_string(CPUPROBE_MAX_PROCESSORS));
        }
        auto out = std::make_unique<cpuprobe_machine>();
        bool any_read = false;
        for (size_t i = 0; i < count; ++i) {
            const cpuprobe_processor &p = processors[i];
            // The count is checked before any answer is read, so a huge count never drives the
            // loop.
            if (p.answer_count > CPUPROBE_MAX_ANSWERS) {
                return fail(message, CPUPROBE_E_ARGUMENT,
                            processor_text(i, p) + std::to_string(p.answer_count) + " answers: more than " +
                                std::to_string(CPUPROBE_MAX_ANSWERS));
            }
            if (!p.answers && p.answer_count != 0) {
                return fail(message, CPUPROBE_E_ARGUMENT, processor_text(i, p) + "answers is NULL");
            }
            cpuprobe::LogicalProcessor logical;
            logical.number = p.number;
            // An unplaced processor keeps the default placement that LogicalProcessor gives it.
            if (p.placed) logical.placement = cpuprobe::Placement{p.group, p.package, p.core};
            for (size_t k = 0; k < p.answer_count; ++k) {
                const cpuprobe_answer &a = p.answers[k];
                const cpuprobe::Registers r{a.eax, a.ebx, a.ecx, a.edx};
                // Repeating an answer with the same registers is accepted, and a conflicting
                // repeat is refused. The key shows the leaf as 8 hex digits: leaf 7 subleaf 1
                // gives "leaf 00000007 subleaf 1", 30 characters, within the buffer of 40.
                if (logical.cpuid.has(a.leaf, a.subleaf) && logical.cpuid.query(a.leaf, a.subleaf) != r) {
                    char key[40];
                    std::snprintf(key, sizeof(key), "leaf %08x subleaf %x", a.leaf, a.subleaf);
                    return fail(message, CPUPROBE_E_DUMP, processor_text(i, p) + key + " given twice, differently");
                }
                logical.cpuid.set(a.leaf, a.subleaf, r);
            }
            // A processor with no answers is kept as it is. One with any answers must include leaf
            // 0, subleaf 0.
            if (!logical.cpuid.empty() && !logical.cpuid.has(0, 0)) {
                return fail(message, CPUPROBE_E_DUMP, processor_text(i, p) + "no answer for leaf 0");
            }
            any_read = any_read || !logical.cpuid.empty();
            out->answers.processors.push_back(std::move(logical));
        }
        // At least one processor must have answers, or nothing could be decoded.
        if (!any_read) return fail(message, CPUPROBE_E_DUMP, "no processor has answers");
        decode_machine(*out);
        *machine = out.release();
        return CPUPROBE_OK;
    });
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_record_answers(cpuprobe_cpuid_fn cpuid, void *context,
                                                             cpuprobe_answer *answers, size_t capacity, size_t *count) {
    return guarded(nullptr, [&] {
        if (!cpuid || !count || (!answers && capacity != 0)) return CPUPROBE_E_ARGUMENT;
        // record_processor decides which leaves to ask for, calling the host's function through
        // HostCpuid.
        const cpuprobe::RecordedCpuid recorded = cpuprobe::record_processor(HostCpuid(cpuid, context));
        const auto &all = recorded.answers();
        *count = all.size();
        if (all.size() > capacity) return CPUPROBE_E_ARGUMENT;
        size_t i = 0;
        // Answers come out in the recorded map's iteration order. Each key is a (leaf, subleaf)
        // pair.
        for (const auto &[key, r] : all) answers[i++] = {key.first, key.second, r.eax, r.ebx, r.ecx, r.edx};
        return CPUPROBE_OK;
    });
}

// This is for machines from cpuprobe_read_live and cpuprobe_machine_from_answers, not for those
// borrowed from a dump.
void CPUPROBE_DECODE_CALL cpuprobe_machine_free(cpuprobe_machine *machine) { delete machine; }

}  // extern "C"
