// Translation lookaside buffers, from every source the vendors document, in
// the vendor's order:
//   Intel            leaf 0x18 (deterministic address translation), where it
//                    describes any TLB; else leaf 2's one-byte TLB descriptors
//   AMD, Hygon       0x80000005 (L1, 4 KiB and 2/4 MiB pages), 0x80000006
//                    (L2), 0x80000019 (1 GiB pages, L1 and L2)
//   Centaur, VIA,    leaf 2's descriptors (the Nano and Zhaoxin's parts copy
//   Zhaoxin          Intel's), else 0x80000005's L1 TLBs in AMD's layout
//                    (WinChip, C3, C7, Nano)
//   Transmeta        0x80000005 EBX's L1 TLBs in AMD's layout
//   other vendors    leaf 2's descriptors, which Intel's layout defines
// Cyrix and the Geode fill leaf 2 with descriptors of their own, which are
// not read.
#pragma once

#include <vector>

#include "decode/identity/identity.h"
#include "model/cpu_details.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

std::vector<Tlb> decode_tlbs(const CpuidView &cpu, const Identity &id);

// Each source alone, for the tests and for comparing sources.
std::vector<Tlb> descriptor_tlbs(const CpuidView &cpu);               // leaf 2
std::vector<Tlb> deterministic_tlbs(const CpuidView &cpu);            // leaf 0x18
std::vector<Tlb> amd_tlbs(const CpuidView &cpu, const Identity &id);  // 0x80000005, 0x80000006, 0x80000019

}  // namespace cpuprobe::decode
