// Who made the processor, from the twelve characters of leaf 0, and the
// vendor rules that reading a processor already depends on. Each family of
// vendors has one predicate here, named for what its members share.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "model/registers.h"

namespace cpuprobe {

enum class Vendor { intel, amd, hygon, centaur, zhaoxin, via, other };

// The bytes of registers in the order given, four each, lowest byte first:
// how CPUID hands back text (the vendor in leaf 0, the brand in leaves
// 0x80000002-4, a hypervisor's name in 0x40000000).
std::string register_bytes(std::initializer_list<uint32_t> words);

// The twelve characters of three registers in the order given, NULs dropped.
std::string register_text(uint32_t first, uint32_t second, uint32_t third);

// Leaf 0's vendor string: EBX, EDX, ECX.
std::string vendor_id(const Registers &leaf0);

Vendor vendor_of(const std::string &vendor_id);
// "Intel", "AMD", ...; for other vendors the vendor string itself, trimmed
// and each run of blanks in it one space ("Genuine  RDC" as "Genuine RDC").
std::string vendor_name(const std::string &vendor_id);

// AMD and Hygon: AMD's leaves and layouts.
constexpr bool amd_like(Vendor v) { return v == Vendor::amd || v == Vendor::hygon; }

// Centaur's parts under its own name and VIA's (WinChip, C3, C7, Nano): the
// family and model numbers their quirks are known by. Zhaoxin numbers its
// own parts anew.
constexpr bool centaur_or_via(Vendor v) { return v == Vendor::centaur || v == Vendor::via; }

// Centaur's designs under every name they were sold by: Centaur, VIA and
// Zhaoxin (Centaur's joint venture with Shanghai). They share Centaur's range
// of leaves at 0xC0000000 and the layout of its feature bits.
constexpr bool centaur_designed(Vendor v) { return centaur_or_via(v) || v == Vendor::zhaoxin; }

// Transmeta's two vendor strings, "GenuineTMx86" and "TransmetaCPU": its
// parts add a range of leaves at 0x80860000.
bool transmeta_vendor(const std::string &vendor_id);

// Cyrix's "CyrixInstead" and its heir's, National Semiconductor's Geode,
// "Geode by NSC": both fill leaf 2 with descriptors of their own and define
// feature bits of their own.
bool cyrix_vendor(const std::string &vendor_id);

// Whether ECX of leaves 1 and 0x80000001 means anything: the WinChip and
// the C3 (Centaur families 5 and 6 before model 0Ah, the C7) define only EAX
// and EDX there, and the C3 "Samuel" leaves whatever ECX held.
bool defines_leaf1_ecx(Vendor vendor, uint32_t leaf1_eax);

// Whether leaf 1 ECX bit 31 tells that a hypervisor runs the processor:
// Intel's processors answer it 0 (SDM: "not used"), AMD and Hygon reserve it
// for hypervisors (APM vol. 3), and Zhaoxin and Centaur from the C7 on follow
// Intel's layout; an unknown vendor defines nothing.
bool defines_hypervisor_bit(Vendor vendor, uint32_t leaf1_eax);

}  // namespace cpuprobe
