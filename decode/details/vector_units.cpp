#include "decode/details/vector_units.h"

#include "decode/details/leaf_access.h"
#include "model/bits.h"
#include "model/leaf_walk.h"

namespace cpuprobe::decode {
namespace {

constexpr unsigned kAvx512fBit = 16;   // leaf 7.0 EBX
constexpr unsigned kAvx512vlBit = 31;  // leaf 7.0 EBX: the 128- and 256-bit forms
constexpr unsigned kAvx10Bit = 19;     // leaf 7.1 EDX
constexpr unsigned kAmxTileBit = 24;   // leaf 7.0 EDX

// Leaf 7 subleaf `sub` where subleaf 0's EAX announces it.
std::optional<Registers> leaf7(const CpuidView &cpu, uint32_t sub) {
    if (!answers(cpu, 7)) return std::nullopt;
    if (sub > 0 && cpu.query(7, 0).eax < sub) return std::nullopt;
    return cpu.query(7, sub);
}

}  // namespace

VectorUnits decode_vector_units(const CpuidView &cpu, const Identity &id) {
    VectorUnits v;
    const auto l7 = leaf7(cpu, 0);
    if (l7 && bit(l7->ebx, kAvx512fBit)) {
        if (bit(l7->ebx, kAvx512vlBit)) v.avx512_vector_bits = {128, 256};
        v.avx512_vector_bits.push_back(512);
    }
    const auto l7_1 = leaf7(cpu, 1);
    if (intel_basic_leaves(id.vendor) && l7_1 && bit(l7_1->edx, kAvx10Bit) && answers(cpu, 0x24)) {
        const uint32_t ebx = cpu.query(0x24, 0).ebx;
        // EBX[7:0] the version; bits 16, 17 and 18 the 128-, 256- and
        // 512-bit vector lengths (every AVX10 processor has 128 and 256).
        v.avx10_version = bits(ebx, 7, 0);
        static const unsigned kLengths[] = {128, 256, 512};
        for (unsigned i = 0; i < 3; ++i) {
            if (bit(ebx, 16 + i)) v.avx10_vector_bits.push_back(kLengths[i]);
        }
    }
    return v;
}

std::optional<Amx> decode_amx(const CpuidView &cpu, const Identity &id) {
    const auto l7 = leaf7(cpu, 0);
    if (!intel_basic_leaves(id.vendor) || !l7 || !bit(l7->edx, kAmxTileBit) || !answers(cpu, 0x1D)) {
        return std::nullopt;
    }
    Amx amx;
    const uint32_t palettes = cpu.query(0x1D, 0).eax;  // the highest palette
    for (uint32_t p = 1; p <= palettes && p < kMaxSubleaves; ++p) {
        const Registers r = cpu.query(0x1D, p);
        AmxPalette palette;
        palette.palette = p;
        palette.total_tile_bytes = bits(r.eax, 15, 0);
        palette.bytes_per_tile = bits(r.eax, 31, 16);
        palette.bytes_per_row = bits(r.ebx, 15, 0);
        palette.tiles = bits(r.ebx, 31, 16);
        palette.max_rows = bits(r.ecx, 15, 0);
        amx.palettes.push_back(palette);
    }
    if (answers(cpu, 0x1E)) {
        const uint32_t ebx = cpu.query(0x1E, 0).ebx;
        amx.tmul_max_k = bits(ebx, 7, 0);
        amx.tmul_max_n = bits(ebx, 23, 8);
    }
    return amx;
}

}  // namespace cpuprobe::decode
