#include "decode/details/trace.h"

#include "decode/details/leaf_access.h"
#include "decode/details/leaf_fields.h"
#include "model/bits.h"

namespace cpuprobe::decode {
namespace {

constexpr unsigned kIntelPtBit = 25;  // leaf 7.0 EBX

}  // namespace

std::optional<ProcessorTrace> decode_processor_trace(const CpuidView &cpu, const Identity &id) {
    if (!intel_basic_leaves(id.vendor) || !answers(cpu, 7) || !bit(cpu.query(7, 0).ebx, kIntelPtBit) ||
        !answers(cpu, 0x14))
        return std::nullopt;
    ProcessorTrace t;
    // The capability bits by their field names (field_table_basic.cpp).
    t.capabilities = flags_set(cpu, id, 0x14, 0, Reg::ebx);
    for (std::string &name : flags_set(cpu, id, 0x14, 0, Reg::ecx)) t.capabilities.push_back(std::move(name));
    if (cpu.query(0x14, 0).eax >= 1) {
        const Registers r = cpu.query(0x14, 1);
        t.address_ranges = bits(r.eax, 2, 0);
        t.mtc_periods = bits(r.eax, 31, 16);
        t.cycle_thresholds = bits(r.ebx, 15, 0);
        t.psb_frequencies = bits(r.ebx, 31, 16);
    }
    return t;
}

}  // namespace cpuprobe::decode
