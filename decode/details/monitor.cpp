/*
 * Reads leaf 5 into a MonitorMwait only when leaf 5 is answered, leaf 1 ECX is defined for the
 * vendor, and its MONITOR bit is set. Line sizes come from EAX and EBX and the extension flags
 * from ECX. The C-state substate counts come from EDX for vendors with Intel's basic leaves.
 */
#include "decode/details/monitor.h"

#include "decode/details/leaf_access.h"
#include "model/bits.h"

namespace cpuprobe::decode {
namespace {

constexpr unsigned kMonitorBit = 3;  // leaf 1 ECX
constexpr unsigned kCStates = 8;     // leaf 5 EDX: C0 to C7, four bits each

}  // namespace

std::optional<MonitorMwait> decode_monitor(const CpuidView &cpu, const Identity &id) {
    if (!answers(cpu, 5) || !defines_leaf1_ecx(id.vendor, cpu.query(1, 0).eax) ||
        !bit(cpu.query(1, 0).ecx, kMonitorBit))
        return std::nullopt;
    const Registers r = cpu.query(5, 0);
    MonitorMwait m;
    m.min_line_bytes = bits(r.eax, 15, 0);
    m.max_line_bytes = bits(r.ebx, 15, 0);
    m.extensions = bit(r.ecx, 0);
    m.interrupt_break = bit(r.ecx, 1);
    if (intel_basic_leaves(id.vendor)) {
        // C-state c sits in EDX bits 4c+3 down to 4c: C2 is bits 11:8.
        for (unsigned c = 0; c < kCStates; ++c) m.c_substates.push_back(bits(r.edx, 4 * c + 3, 4 * c));
    }
    return m;
}

}  // namespace cpuprobe::decode
