// What decoding tells about a machine. A count the source cannot tell is
// empty, never a guess, and every count comes with its basis
// (topology/topology_basis.h): the operating system's placement of every
// logical processor it lists; the APIC IDs of a dump that holds every logical
// processor its machine had; else what one logical processor's CPUID
// declares of its package (leaves 0x1F/0xB, 0x80000008, 0x8000001E), or on
// parts without leaf 0xB the maximum numbers of IDs (leaf 4 EAX[31:26], leaf
// 1 EBX[23:16]).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/cache.h"
#include "model/cpu_details.h"
#include "model/topology_basis.h"

namespace cpuprobe {

struct CoreType {
    // From Intel's leaf 0x1A or AMD's 0x80000026: "performance" (Intel Core,
    // AMD's type 0), "efficiency" (Intel Atom, AMD's type 1), "low-power
    // efficiency" (efficiency cores that, unlike the package's other cores,
    // have no share in its last-level cache), or "type 0xNN" /
    // "AMD type N" for a core type this library does not know.
    std::string type;
    std::optional<unsigned> cores;                // of this type, in one package
    std::optional<unsigned> logical_processors;   // of this type, in one package
    std::optional<TopologyBasis> topology_basis;  // os or apic_ids where counted; empty otherwise
    std::vector<Cache> caches;                    // every cache a core of this type uses
    std::optional<std::string> uarch;             // this type's core microarchitecture (docs/names.md)
};

struct CpuInfo {
    // "Intel", "AMD", "Hygon", "Centaur", "Zhaoxin", "VIA"; else the vendor
    // string with its blanks tidied (vendor_name(), model/vendor.h).
    std::string vendor;
    std::string vendor_id;  // the twelve characters of leaf 0
    std::string brand;      // trimmed; empty when not reported
    // What the processor is (docs/names.md): its cores' microarchitecture
    // ("Zen 4"; on hybrid parts each core type's, joined: "Golden Cove +
    // Gracemont") and the die or product family ("Raphael"). Empty when the
    // registers do not tell, never a guess.
    std::optional<std::string> uarch, codename;
    // Displayed values, extended fields added; empty without leaf 1.
    std::optional<unsigned> family, model, stepping;
    // Leaf 1 ECX bit 31 from a vendor that defines it, and the hypervisor's
    // vendor text from leaf 0x40000000, trimmed; the name is empty when the
    // bit is clear or the leaf gives no text.
    bool hypervisor_present = false;
    std::optional<std::string> hypervisor;
    // The bit is set but a dump lacks leaf 0x40000000: the name is unknown,
    // not absent.
    bool hypervisor_leaf_missing = false;
    uint32_t max_leaf = 0;
    uint32_t max_extended_leaf = 0;  // 0 when the processor has no extended leaves

    // How the counts below were found; empty when nothing tells any.
    std::optional<TopologyBasis> topology_basis;
    // Packages in the machine: only from the os or apic_ids basis, which see
    // every logical processor.
    std::optional<unsigned> packages;
    std::optional<unsigned> cores;               // per package, of every core type
    std::optional<unsigned> logical_processors;  // per package, of every core type
    // Logical processors whose CPUID was read, and the numbers of those the
    // source lists but could not read (live: outside the process's affinity).
    unsigned processors_read = 0;
    std::vector<unsigned> unread_processors;
    // The numbers of those the operating system has switched off (Linux's
    // offline processors), from Machine::offline: nothing of them is read.
    std::vector<unsigned> offline_processors;
    // Hybrid parts (Intel's leaf 7 EDX bit 15, AMD's 0x80000026) only: one
    // entry per kind of core seen, performance first. Empty otherwise.
    std::vector<CoreType> core_types;

    // Every cache of one package, each distinct kind once. On hybrid parts a
    // cache that serves several core types (the L3) is listed once, and caches
    // alike in size but serving different core types are listed separately.
    std::vector<Cache> caches;
    std::vector<std::string> features;  // sorted, spelled as Linux's /proc/cpuinfo flags
    bool invariant_tsc = false;

    // Rates the processor declares (clock/declared_rates.h): the TSC's nominal
    // rate and where it comes from ("cpuid 15h", "cpuid 15h + model crystal",
    // "hypervisor 40000010h"), and leaf 0x16's clocks; empty when not declared.
    std::optional<double> tsc_nominal_mhz;
    std::optional<std::string> tsc_nominal_source;
    std::optional<unsigned> base_mhz, max_mhz, bus_mhz;

    // Address sizes, TLBs, XSAVE, vector units, performance monitoring,
    // security, RDT, trace, MWAIT and power, from the first logical
    // processor read (model/cpu_details.h).
    CpuDetails details;

    // What decoding had to leave out or take with a guess, one line each and
    // each said once per machine: a dump that lacks an answer its processor
    // announces, counts that fell back to what one processor declares, and
    // why. Empty when the answers told everything above.
    std::vector<std::string> warnings;
};

}  // namespace cpuprobe
