#include "decode/details/pmu.h"

#include "decode/details/leaf_access.h"
#include "model/bits.h"

namespace cpuprobe::decode {
namespace {

// Leaf 0xA EBX: bit n set means architectural event n is NOT available
// (SDM vol. 2A, CPUID leaf 0AH; vol. 3B, table "UMask and Event Select
// Encodings for Pre-Defined Architectural Performance Events").
constexpr const char *kIntelEvents[] = {
    "core cycles",
    "instructions retired",
    "reference cycles",
    "LLC references",
    "LLC misses",
    "branches retired",
    "branch mispredicts retired",
    "topdown slots",
    "topdown backend bound",
    "topdown bad speculation",
    "topdown frontend bound",
    "topdown retiring",
    "LBR inserts",
};

constexpr unsigned kPerfCtrExtCoreBit = 23;  // 0x80000001 ECX
constexpr unsigned kPerfCtrExtNbBit = 24;    // 0x80000001 ECX
constexpr unsigned kPerfMonV2Bit = 0;        // 0x80000022 EAX
constexpr unsigned kAmdExtCoreCounters = 6;  // APM vol. 2, ch. 13: PerfCtr0-5 with PerfCtrExtCore
constexpr unsigned kAmdNbCounters = 4;       // APM vol. 2, ch. 13: NB_PerfCtr0-3 with PerfCtrExtNB

std::optional<PerformanceMonitoring> intel_pmu(const CpuidView &cpu) {
    if (!answers(cpu, 0xA)) return std::nullopt;
    const Registers r = cpu.query(0xA, 0);
    const unsigned version = bits(r.eax, 7, 0);
    if (version == 0) return std::nullopt;  // no architectural performance monitoring
    PerformanceMonitoring p;
    p.version = version;
    p.general_counters = bits(r.eax, 15, 8);
    p.general_counter_bits = bits(r.eax, 23, 16);
    const unsigned known = bits(r.eax, 31, 24);  // the length of EBX's bit vector
    for (unsigned e = 0; e < known && e < sizeof kIntelEvents / sizeof *kIntelEvents; ++e) {
        if (!bit(r.ebx, e)) p.events.emplace_back(kIntelEvents[e]);
    }
    // EDX is defined from version 2 on: [4:0] fixed counters, [12:5] their width.
    if (version >= 2) {
        p.fixed_counters = bits(r.edx, 4, 0);
        p.fixed_counter_bits = bits(r.edx, 12, 5);
    }
    return p;
}

std::optional<PerformanceMonitoring> amd_pmu(const CpuidView &cpu) {
    PerformanceMonitoring p;
    const uint32_t ext_ecx = answers(cpu, 0x80000001u) ? cpu.query(0x80000001u, 0).ecx : 0;
    if (bit(ext_ecx, kPerfCtrExtCoreBit)) p.general_counters = kAmdExtCoreCounters;
    if (bit(ext_ecx, kPerfCtrExtNbBit)) p.northbridge_counters = kAmdNbCounters;
    if (answers(cpu, 0x80000022u)) {
        const Registers r = cpu.query(0x80000022u, 0);
        if (bit(r.eax, kPerfMonV2Bit)) {
            p.version = 2;
            p.general_counters = bits(r.ebx, 3, 0);        // NumPerfCtrCore
            p.northbridge_counters = bits(r.ebx, 15, 10);  // NumPerfCtrNB (data fabric)
        }
        if (bits(r.ebx, 9, 4) != 0) p.lbr_stack_entries = bits(r.ebx, 9, 4);  // LbrV2StackSize
    }
    if (!p.general_counters && !p.northbridge_counters && !p.version) return std::nullopt;
    return p;
}

}  // namespace

std::optional<PerformanceMonitoring> decode_pmu(const CpuidView &cpu, const Identity &id) {
    if (amd_like(id.vendor)) return amd_pmu(cpu);
    if (intel_basic_leaves(id.vendor)) return intel_pmu(cpu);
    return std::nullopt;
}

}  // namespace cpuprobe::decode
