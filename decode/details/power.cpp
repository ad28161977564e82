#include "decode/details/power.h"

#include "decode/details/leaf_access.h"
#include "decode/details/leaf_fields.h"
#include "model/bits.h"

namespace cpuprobe::decode {

std::optional<PowerManagement> decode_power(const CpuidView &cpu, const Identity &id) {
    const bool leaf6 = answers(cpu, 6);
    const bool leaf80000007 = answers(cpu, 0x80000007u);
    if (!leaf6 && !leaf80000007) return std::nullopt;
    PowerManagement p;
    // The bits set, by their names in the field and feature tables, each
    // where its vendor defines it.
    for (Reg reg : {Reg::eax, Reg::ecx, Reg::edx}) {
        for (std::string &name : flags_set(cpu, id, 6, 0, reg)) p.features.push_back(std::move(name));
    }
    for (std::string &name : flags_set(cpu, id, 0x80000007u, 0, Reg::edx)) p.features.push_back(std::move(name));
    if (leaf6 && intel_basic_leaves(id.vendor)) {
        const Registers r = cpu.query(6, 0);
        p.thermal_thresholds = bits(r.ebx, 3, 0);
        if (bits(r.ecx, 15, 8) != 0) p.feedback_classes = bits(r.ecx, 15, 8);
        // EDX[11:8] + 1 pages, where the processor reports a feedback interface (EAX bit 19).
        if (bit(r.eax, 19)) p.feedback_pages = bits(r.edx, 11, 8) + 1;
    }
    return p;
}

}  // namespace cpuprobe::decode
