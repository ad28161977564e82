/*
 * Builds an Rdt from leaf 7.0's monitoring and allocation bits. Monitoring reads leaf 0xF's
 * maximum RMID and, when L3 is listed, subleaf 1's counter details. Allocation reads 0x10.0's
 * resource mask, then each listed resource's subleaf. AMD's bandwidth allocation in 0x80000020.1
 * is read last and replaces any found in leaf 0x10.
 */
#include "decode/details/rdt.h"

#include "decode/details/leaf_access.h"
#include "model/bits.h"

namespace cpuprobe::decode {
namespace {

constexpr unsigned kMonitoringBit = 12;  // leaf 7.0 EBX: RDT-M / PQM
constexpr unsigned kAllocationBit = 15;  // leaf 7.0 EBX: RDT-A / PQE
constexpr unsigned kL3Resource = 1;      // leaf 0xF.0 EDX, leaf 0x10.0 EBX: bit n is resource (subleaf) n
constexpr unsigned kL2Resource = 2;      // leaf 0x10.0 EBX
constexpr unsigned kMbaResource = 3;     // leaf 0x10.0 EBX (Intel)
constexpr unsigned kAmdL3Mba = 1;        // 0x80000020.0 EBX bit 1, subleaf 1
constexpr unsigned kCounterBase = 24;    // leaf 0xF.1 EAX[7:0] counts bits above 24

// Both counts are stored minus one: EAX[4:0]=10 gives an 11-bit mask, EDX[15:0]=15 gives 16
// classes. Only L3 callers get the non-contiguous-mask bit.
RdtCacheAllocation cache_allocation(const Registers &r, bool l3) {
    RdtCacheAllocation a;
    a.mask_bits = bits(r.eax, 4, 0) + 1;
    a.classes = bits(r.edx, 15, 0) + 1;
    a.code_data_prioritization = bit(r.ecx, 2);
    a.noncontiguous_masks = l3 && bit(r.ecx, 3);
    return a;
}

}  // namespace

std::optional<Rdt> decode_rdt(const CpuidView &cpu, const Identity &id) {
    if (!answers(cpu, 7)) return std::nullopt;
    const uint32_t ebx7 = cpu.query(7, 0).ebx;
    Rdt rdt;
    if (bit(ebx7, kMonitoringBit) && answers(cpu, 0xF)) {
        const Registers m = cpu.query(0xF, 0);
        rdt.max_rmid = m.ebx;
        if (bit(m.edx, kL3Resource)) {
            const Registers l3 = cpu.query(0xF, 1);
            RdtL3Monitoring mon;
            mon.max_rmid = l3.ecx;
            // EAX[7:0]=20 gives 44-bit counters.
            mon.counter_bits = kCounterBase + bits(l3.eax, 7, 0);
            mon.bytes_per_count = l3.ebx;
            mon.occupancy = bit(l3.edx, 0);
            mon.total_bandwidth = bit(l3.edx, 1);
            mon.local_bandwidth = bit(l3.edx, 2);
            rdt.l3_monitoring = mon;
        }
    }
    if (bit(ebx7, kAllocationBit) && answers(cpu, 0x10)) {
        const uint32_t resources = cpu.query(0x10, 0).ebx;
        if (bit(resources, kL3Resource)) rdt.l3_allocation = cache_allocation(cpu.query(0x10, kL3Resource), true);
        // L2 allocation and leaf 0x10's bandwidth allocation are Intel's.
        if (intel_basic_leaves(id.vendor)) {
            if (bit(resources, kL2Resource)) {
                rdt.l2_allocation = cache_allocation(cpu.query(0x10, kL2Resource), false);
            }
            if (bit(resources, kMbaResource)) {
                const Registers r = cpu.query(0x10, kMbaResource);
                RdtBandwidthAllocation b;
                // Stored minus one, like the class count below.
                b.max_throttle = bits(r.eax, 11, 0) + 1;
                b.linear = bit(r.ecx, 2);
                b.classes = bits(r.edx, 15, 0) + 1;
                rdt.bandwidth_allocation = b;
            }
        }
    }
    // Overwrites any bandwidth allocation leaf 0x10 gave.
    if (amd_extended_leaves(id.vendor) && answers(cpu, 0x80000020u) && bit(cpu.query(0x80000020u, 0).ebx, kAmdL3Mba)) {
        const Registers r = cpu.query(0x80000020u, kAmdL3Mba);
        RdtBandwidthAllocation b;
        b.bandwidth_bits = r.eax;  // BW_LEN
        b.classes = r.edx + 1;     // COS_MAX
        rdt.bandwidth_allocation = b;
    }
    // Empty when max_rmid is zero and no allocation was found.
    if (!rdt.max_rmid && !rdt.l3_allocation && !rdt.l2_allocation && !rdt.bandwidth_allocation) return std::nullopt;
    return rdt;
}

}  // namespace cpuprobe::decode
