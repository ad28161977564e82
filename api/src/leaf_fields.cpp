// Every field of every leaf of a machine's first processor, as data and as
// cpureport --leaves's text.
#include <string>
#include <vector>

#include "api/src/handles.h"
#include "api/src/status.h"
#include "decode/details/leaf_fields.h"
#include "report/leaves_text.h"

// call_once decodes a single time even when threads race, and later callers see the filled
// vectors. flat stores addresses of elements inside fields, so fields must not be resized or
// reassigned after this block, or those pointers would dangle.
const std::vector<cpuprobe::LeafFields> &cpuprobe_machine::leaf_fields() const {
    std::call_once(fields_->once, [this] {
        fields_->fields = cpuprobe::decode::decode_leaf_fields(answers);
        for (const cpuprobe::LeafFields &leaf : fields_->fields) {
            for (const cpuprobe::LeafField &field : leaf.fields) fields_->flat.push_back(&field);
        }
    });
    return fields_->fields;
}

// leaf_fields() is called only for its side effect: its one-time block also fills flat.
const std::vector<const cpuprobe::LeafField *> &cpuprobe_machine::flat_leaf_fields() const {
    leaf_fields();
    return fields_->flat;
}

extern "C" {

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_leaf_field_count(const cpuprobe_machine *machine, size_t *count) {
    return cpuprobe::api::guarded(nullptr, [&] {
        if (!machine || !count) return CPUPROBE_E_ARGUMENT;
        *count = machine->flat_leaf_fields().size();
        return CPUPROBE_OK;
    });
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_leaf_field(const cpuprobe_machine *machine, size_t index,
                                                                 cpuprobe_leaf_field *field) {
    return cpuprobe::api::guarded(nullptr, [&] {
        if (!machine || !field) return CPUPROBE_E_ARGUMENT;
        const auto &fields = machine->flat_leaf_fields();
        if (index >= fields.size()) return CPUPROBE_E_ARGUMENT;
        // reg, name, meaning and source point into the machine's lazily built fields, so they stay
        // valid as long as the machine does.
        const cpuprobe::LeafField &f = *fields[index];
        field->leaf = f.leaf;
        field->subleaf = f.subleaf;
        field->reg = f.reg.c_str();
        field->high = f.high;
        field->low = f.low;
        field->value = f.value;
        field->name = f.name.c_str();
        field->meaning = f.meaning.c_str();
        field->source = f.source.c_str();
        field->reserved = f.reserved ? 1 : 0;
        return CPUPROBE_OK;
    });
}

// `source` may be NULL, and source_label then names the machine by its dump name or as live. A
// null result from copy_out means allocation failed: the call returns CPUPROBE_E_MEMORY and leaves
// *text untouched.
cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_leaves_text(const cpuprobe_machine *machine, const char *source,
                                                                  char **text) {
    return cpuprobe::api::guarded(nullptr, [&] {
        if (!machine || !text) return CPUPROBE_E_ARGUMENT;
        const std::string label = cpuprobe::api::source_label(*machine, source);
        char *out = cpuprobe::api::copy_out(cpuprobe::report::leaves_text(label, machine->leaf_fields()));
        if (!out) return CPUPROBE_E_MEMORY;
        *text = out;
        return CPUPROBE_OK;
    });
}

}  // extern "C"
