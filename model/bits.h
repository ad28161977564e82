// The bit fields of CPUID registers, and the small arithmetic every decoder
// shares. Includes nothing of ours: every part of decode/ may use it.
#pragma once

#include <cstdint>
#include <optional>

namespace cpuprobe {

// Bits high..low of `value`, written as the vendors write a field:
// EAX[25:14] is bits(eax, 25, 14).
constexpr uint32_t bits(uint32_t value, unsigned high, unsigned low) {
    const unsigned width = high - low + 1;
    return (value >> low) & (width >= 32 ? ~0u : (1u << width) - 1);
}

// Bit `n` of `value`.
constexpr bool bit(uint32_t value, unsigned n) { return (value >> n & 1u) != 0; }

// Bits that number n things: 0 for n <= 1.
constexpr unsigned ceil_log2(unsigned n) {
    unsigned width = 0;
    while (width < 32 && (uint64_t(1) << width) < n) ++width;
    return width;
}

// a / b where both counts are known and b divides a; unknown otherwise.
constexpr std::optional<unsigned> divide(std::optional<unsigned> a, std::optional<unsigned> b) {
    if (!a || !b || *b == 0 || *a % *b != 0) return std::nullopt;
    return *a / *b;
}

// Leaf 0x80000001 ECX: AMD's topology extensions, leaves 0x8000001D and 0x8000001E.
constexpr unsigned kTopologyExtensionsBit = 22;

// Leaves 4 and 0x8000001D, EAX[4:0]: the cache type; 0 ends the list of caches.
constexpr uint32_t cache_type_field(uint32_t eax) { return bits(eax, 4, 0); }

// Leaves 0xB, 0x1F and 0x80000026, ECX[15:8]: the level type; 0 ends the list of levels.
constexpr uint32_t level_type_field(uint32_t ecx) { return bits(ecx, 15, 8); }

}  // namespace cpuprobe
