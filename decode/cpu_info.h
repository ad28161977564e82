// What decoding tells about a machine. A count the source cannot tell is
// empty, never a guess.
//
// Where counts come from: live, from the operating system's placement of
// every logical processor; from a dump that holds every logical processor
// of its packages, from the APIC IDs its processors show; otherwise
// from what one logical processor's CPUID says of its package (leaves
// 0x1F/0xB, 0x80000008, 0x8000001E), and empty where those give only a
// maximum number of IDs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "caches/cache.h"

namespace cpuprobe::decode {

struct CoreType {
    // From leaf 0x1A: "performance" (Intel Core), "efficiency" (Intel Atom),
    // "low-power efficiency" (efficiency cores that, unlike the package's other
    // cores of that type, have no share in its last-level cache), or
    // "type 0xNN" for a core type this library does not know.
    std::string type;
    std::optional<unsigned> cores;               // of this type, in one package
    std::optional<unsigned> logical_processors;  // of this type, in one package
    std::vector<Cache> caches;                   // every cache a core of this type uses
    std::optional<std::string> uarch;            // this type's core microarchitecture (docs/names.md)
};

struct CpuInfo {
    std::string vendor;     // "Intel", "AMD", "Hygon", "Centaur", "Zhaoxin", "VIA"; else the vendor string, trimmed
    std::string vendor_id;  // the twelve characters of leaf 0
    std::string brand;      // trimmed; empty when not reported
    // What the processor is (docs/names.md): its cores' microarchitecture
    // ("Zen 4"; on hybrid parts each core type's, joined: "Golden Cove +
    // Gracemont") and the die or product family ("Raphael"). Empty when the
    // registers do not tell, never a guess.
    std::optional<std::string> uarch, codename;
    unsigned family = 0, model = 0, stepping = 0;  // displayed values, extended fields added
    std::optional<std::string> hypervisor;         // trimmed
    uint32_t max_leaf = 0;
    uint32_t max_extended_leaf = 0;  // 0 when the processor has no extended leaves

    // Packages in the machine: set only when every logical processor was seen
    // (live, or a dump that holds them all).
    std::optional<unsigned> packages;
    std::optional<unsigned> cores;               // per package, of every core type
    std::optional<unsigned> logical_processors;  // per package, of every core type
    // Hybrid parts (leaf 7 EDX bit 15) only: one entry per kind of core seen,
    // performance first. Empty otherwise.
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
};

}  // namespace cpuprobe::decode
