// What one logical processor's leaves say beyond its identity, caches and
// flags: address widths, TLBs, the XSAVE layout, the vector and matrix
// units, performance monitoring, virtualization and memory protection,
// resource monitoring and allocation, processor trace, MONITOR/MWAIT and
// power management. Each part is empty where the processor does not report
// it: its vendor does not define the leaf, the leaf lies beyond the highest
// one reported, or the feature bit that announces the leaf is clear.
// Taken from the first logical processor read (decode/details/).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cpuprobe {

// Leaf 0x80000008 EAX (Intel SDM vol. 2A, CPUID; AMD APM vol. 3, E.4.7).
struct AddressSizes {
    unsigned physical_bits = 0;  // EAX[7:0]
    unsigned linear_bits = 0;    // EAX[15:8]
    // AMD's EAX[23:16], the guest physical width under nested paging; empty
    // elsewhere, and where it is 0 ("the same as physical_bits").
    std::optional<unsigned> guest_physical_bits;
};

// One translation lookaside buffer, or one part of it where the vendor
// describes the page sizes of a TLB separately (AMD's 0x80000005/6 give
// the 4 KiB entries and the 2/4 MiB entries of each TLB apart).
struct Tlb {
    unsigned level = 1;
    // "instruction", "data", "unified" (both), or leaf 0x18's "load" and
    // "store" (data TLBs that serve loads only or stores only).
    std::string type;
    std::vector<std::string> page_sizes;  // "4K", "2M", "4M", "1G"
    unsigned entries = 0;
    std::optional<unsigned> ways;       // 0 when fully associative; empty when not given
    std::optional<unsigned> shared_by;  // leaf 0x18 EDX[25:14] + 1: logical processor IDs sharing it (a maximum)
    std::string source;                 // "cpuid 2", "cpuid 18h", "cpuid 80000005h", ...
};

// One XSAVE state component (Intel SDM vol. 1, 13.1; leaf 0xD subleaf n).
struct XsaveComponent {
    unsigned index = 0;
    std::string name;         // "x87", "SSE", "AVX", "opmask", ... ("component N" when unknown)
    bool supervisor = false;  // enabled through IA32_XSS, not XCR0
    // Components 0 and 1 live in the 512-byte legacy region, which leaf 0xD
    // does not describe: size and offset empty. A supervisor component has
    // no standard-format offset: offset empty.
    std::optional<unsigned> size_bytes, offset;
    bool aligned_64 = false;  // ECX bit 1: 64-byte aligned in the compacted format
    bool xfd = false;         // ECX bit 2: extended feature disable supported
};

struct Xsave {
    uint64_t user_components = 0;        // leaf 0xD.0 EDX:EAX: what XCR0 may enable
    uint64_t supervisor_components = 0;  // leaf 0xD.1 EDX:ECX: what IA32_XSS may enable
    unsigned max_bytes = 0;              // 0xD.0 ECX: every XCR0 component
    unsigned enabled_bytes = 0;          // 0xD.0 EBX: what XCR0 enables now
    // 0xD.1 EBX: the compacted area of what XCR0 | IA32_XSS enables now,
    // where XSAVES or XSAVEC is supported.
    std::optional<unsigned> compacted_enabled_bytes;
    std::vector<XsaveComponent> components;  // every one supported, by index
};

// AVX-512 (leaf 7.0 EBX bit 16, with bit 31 for the 128- and 256-bit forms)
// and AVX10 (leaf 7.1 EDX bit 19, leaf 0x24).
struct VectorUnits {
    std::vector<unsigned> avx512_vector_bits;  // empty without AVX-512
    std::optional<unsigned> avx10_version;     // 0x24.0 EBX[7:0]
    std::vector<unsigned> avx10_vector_bits;   // 0x24.0 EBX bits 16-18
};

// One AMX tile palette, leaf 0x1D subleaf n.
struct AmxPalette {
    unsigned palette = 0;
    unsigned total_tile_bytes = 0;  // EAX[15:0]
    unsigned bytes_per_tile = 0;    // EAX[31:16]
    unsigned bytes_per_row = 0;     // EBX[15:0]
    unsigned tiles = 0;             // EBX[31:16], the tile registers (names)
    unsigned max_rows = 0;          // ECX[15:0]
};

struct Amx {
    std::vector<AmxPalette> palettes;  // 1 to 0x1D.0 EAX
    // Leaf 0x1E.0 EBX: the TMUL unit's limits; empty without the leaf.
    std::optional<unsigned> tmul_max_k;  // EBX[7:0], rows or columns
    std::optional<unsigned> tmul_max_n;  // EBX[23:8], column bytes
};

// Performance monitoring: Intel's leaf 0xA, AMD's 0x80000022 (and the
// 0x80000001 ECX counter extensions before it).
struct PerformanceMonitoring {
    std::optional<unsigned> version;  // Intel's architectural version; AMD's 2 for PerfMonV2
    std::optional<unsigned> general_counters, general_counter_bits;
    std::optional<unsigned> fixed_counters, fixed_counter_bits;
    std::vector<std::string> events;               // Intel's architectural events the processor has
    std::optional<unsigned> northbridge_counters;  // AMD: northbridge / data fabric counters
    std::optional<unsigned> lbr_stack_entries;     // AMD's LbrV2 stack (0x80000022 EBX[9:4])
};

// AMD's Secure Virtual Machine, leaf 0x8000000A.
struct Svm {
    unsigned revision = 0;  // EAX[7:0]
    unsigned asids = 0;     // EBX: address space identifiers
};

// AMD's memory encryption, leaf 0x8000001F.
struct MemoryEncryption {
    unsigned c_bit = 0;                  // EBX[5:0]: the page table bit that marks a page encrypted
    unsigned physical_bits_reduced = 0;  // EBX[11:6]
    unsigned vmpls = 0;                  // EBX[15:12]: virtual machine privilege levels (SEV-SNP)
    unsigned encrypted_guests = 0;       // ECX: SEV guests at once
    unsigned min_sev_asid = 0;           // EDX: the lowest ASID of an SEV guest without ES
};

struct EpcSection {
    uint64_t base = 0, size = 0;  // bytes
    unsigned properties = 0;      // ECX[3:0]: 1 confidentiality and integrity, 2 confidentiality only
};

// Intel's Software Guard Extensions, leaf 0x12.
struct Sgx {
    bool sgx1 = false, sgx2 = false;   // 0x12.0 EAX bits 0, 1
    unsigned max_enclave_bits_32 = 0;  // EDX[7:0]: log2 of the largest enclave outside 64-bit mode
    unsigned max_enclave_bits_64 = 0;  // EDX[15:8]
    uint32_t miscselect = 0;           // EBX
    std::vector<EpcSection> epc_sections;
};

// Intel's Key Locker, leaf 0x19.
struct KeyLocker {
    bool aes_kl = false;      // EBX bit 0: AESKLE
    bool wide = false;        // EBX bit 2: the wide instructions
    bool key_backup = false;  // EBX bit 4: IWKeyBackup
    bool cpl0_only = false;   // EAX bit 0: the restriction to CPL0 is supported
    bool no_encrypt = false;  // EAX bit 1
    bool no_decrypt = false;  // EAX bit 2
    bool no_backup = false;   // ECX bit 0: LOADIWKEY's NoBackup parameter
    bool random_key = false;  // ECX bit 1: KeySource 1, a random wrapping key
};

// Intel's Total Memory Encryption: leaf 7.0 ECX bit 13, and the PCONFIG
// targets of leaf 0x1B. Its key counts are in an MSR, not in CPUID.
struct Tme {
    std::vector<std::string> pconfig_targets;  // "MKTME", or "target N"
};

struct RdtL3Monitoring {
    unsigned max_rmid = 0;                                                     // 0xF.1 ECX
    unsigned counter_bits = 0;                                                 // 24 + 0xF.1 EAX[7:0]
    unsigned bytes_per_count = 0;                                              // 0xF.1 EBX: the conversion factor
    bool occupancy = false, total_bandwidth = false, local_bandwidth = false;  // EDX bits 0-2
};

struct RdtCacheAllocation {
    unsigned mask_bits = 0;                 // EAX[4:0] + 1: the capacity bitmask's length
    unsigned classes = 0;                   // EDX[15:0] + 1: classes of service
    bool code_data_prioritization = false;  // ECX bit 2
    bool noncontiguous_masks = false;       // ECX bit 3 (L3 only)
};

struct RdtBandwidthAllocation {
    std::optional<unsigned> max_throttle;    // Intel 0x10.3 EAX[11:0] + 1: the highest delay value
    std::optional<unsigned> bandwidth_bits;  // AMD 0x80000020.1 EAX: the bandwidth limit field's width
    unsigned classes = 0;                    // Intel 0x10.3 EDX[15:0] + 1; AMD 0x80000020.1 EDX + 1
    bool linear = false;                     // Intel ECX bit 2: the delay values' response is linear
};

// Resource Director Technology (Intel) and Platform QoS (AMD): leaves 0xF,
// 0x10 and AMD's 0x80000020.
struct Rdt {
    std::optional<unsigned> max_rmid;  // 0xF.0 EBX, every resource type
    std::optional<RdtL3Monitoring> l3_monitoring;
    std::optional<RdtCacheAllocation> l3_allocation, l2_allocation;
    std::optional<RdtBandwidthAllocation> bandwidth_allocation;
};

// Intel Processor Trace, leaf 0x14.
struct ProcessorTrace {
    std::vector<std::string> capabilities;  // names of 0x14.0 EBX and ECX bits set
    unsigned address_ranges = 0;            // 0x14.1 EAX[2:0]
    uint32_t mtc_periods = 0;               // 0x14.1 EAX[31:16]: bitmap of MTC period encodings
    uint32_t cycle_thresholds = 0;          // 0x14.1 EBX[15:0]
    uint32_t psb_frequencies = 0;           // 0x14.1 EBX[31:16]
};

// MONITOR/MWAIT, leaf 5.
struct MonitorMwait {
    unsigned min_line_bytes = 0, max_line_bytes = 0;  // EAX[15:0], EBX[15:0]
    bool extensions = false;                          // ECX bit 0
    bool interrupt_break = false;                     // ECX bit 1
    // EDX: sub-states of C0 to C7 that MWAIT supports, 4 bits each (Intel's,
    // and Centaur's and Zhaoxin's); empty where the vendor reserves EDX.
    std::vector<unsigned> c_substates;
};

// Leaf 6 and 0x80000007: thermal and power management.
struct PowerManagement {
    std::vector<std::string> features;           // the bits set, by field name (leaf 6, 0x80000007 EDX)
    std::optional<unsigned> thermal_thresholds;  // leaf 6 EBX[3:0]
    std::optional<unsigned> feedback_classes;    // leaf 6 ECX[15:8]: thread director classes
    std::optional<unsigned> feedback_pages;      // leaf 6 EDX[11:8] + 1: the feedback table in 4 KiB pages
};

struct CpuDetails {
    std::optional<AddressSizes> address_sizes;
    std::vector<Tlb> tlbs;
    std::optional<Xsave> xsave;
    VectorUnits vector_units;
    std::optional<Amx> amx;
    std::optional<PerformanceMonitoring> pmu;
    std::optional<Svm> svm;
    std::optional<MemoryEncryption> sev;
    std::optional<Sgx> sgx;
    std::optional<Tme> tme;
    std::optional<KeyLocker> key_locker;
    std::optional<Rdt> rdt;
    std::optional<ProcessorTrace> processor_trace;
    std::optional<MonitorMwait> monitor;
    std::optional<PowerManagement> power;
};

}  // namespace cpuprobe
