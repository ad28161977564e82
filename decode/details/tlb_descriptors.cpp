#include "decode/details/tlb_descriptors.h"

#include <algorithm>
#include <iterator>

namespace cpuprobe::decode {
namespace {

constexpr const char *I = "instruction", *D = "data", *U = "unified";
constexpr unsigned kFull = 0, kNone = kWaysNotGiven;

// Intel SDM vol. 2A, CPUID leaf 2, "Encoding of CPUID Leaf 2 Descriptors",
// the rows of type TLB, DTLB and STLB; cross-checked against Linux's
// intel_tlb_table[] (arch/x86/kernel/cpu/intel.c) and the cpuid tool's
// descriptor texts. Levels: a "Shared 2nd-Level TLB" (STLB) and a "TLB1"
// are level 2; the DTLBs of 6Bh-6Dh sit behind the uTLB of 6Ah (Silvermont
// and its successors, Intel's optimization manual), level 2; all others 1.
// Pages "4 KByte and 2-MByte or 4-MByte" give all three sizes.
// Columns: descriptor, level, type, page sizes, entries, ways (0 = fully associative).
// clang-format off
constexpr TlbDescriptor kRows[] = {
    {0x01, 1, I, k4K, 32, 4},             {0x02, 1, I, k4M, 2, kFull},
    {0x03, 1, D, k4K, 64, 4},             {0x04, 1, D, k4M, 8, 4},
    {0x05, 2, D, k4M, 32, 4},             {0x0B, 1, I, k4M, 4, 4},
    {0x4F, 1, I, k4K, 32, kNone},         {0x50, 1, I, k4K | k2M | k4M, 64, kNone},
    {0x51, 1, I, k4K | k2M | k4M, 128, kNone}, {0x52, 1, I, k4K | k2M | k4M, 256, kNone},
    {0x55, 1, I, k2M | k4M, 7, kFull},    {0x56, 1, D, k4M, 16, 4},
    {0x57, 1, D, k4K, 16, 4},             {0x59, 1, D, k4K, 16, kFull},
    {0x5A, 1, D, k2M | k4M, 32, 4},       {0x5B, 1, D, k4K | k4M, 64, kNone},
    {0x5C, 1, D, k4K | k4M, 128, kNone},  {0x5D, 1, D, k4K | k4M, 256, kNone},
    {0x61, 1, I, k4K, 48, kFull},
    {0x63, 1, D, k2M | k4M, 32, 4},       {0x63, 1, D, k1G, 4, 4},  // two arrays
    {0x64, 1, D, k4K, 512, 4},            {0x6A, 1, D, k4K, 64, 8},  // the uTLB
    {0x6B, 2, D, k4K, 256, 8},            {0x6C, 2, D, k2M | k4M, 128, 8},
    {0x6D, 2, D, k1G, 16, kFull},         {0x76, 1, I, k2M | k4M, 8, kFull},
    {0xA0, 1, D, k4K, 32, kFull},         {0xB0, 1, I, k4K, 128, 4},
    {0xB1, 1, I, k2M, 8, 4},              {0xB1, 1, I, k4M, 4, 4},  // 8 entries of 2M or 4 of 4M
    {0xB2, 1, I, k4K, 64, 4},             {0xB3, 1, D, k4K, 128, 4},
    {0xB4, 2, D, k4K, 256, 4},            {0xB5, 1, I, k4K, 64, 8},
    {0xB6, 1, I, k4K, 128, 8},            {0xBA, 2, D, k4K, 64, 4},
    {0xC0, 1, D, k4K | k4M, 8, 4},        {0xC1, 2, U, k4K | k2M, 1024, 8},
    {0xC2, 1, D, k4K | k2M, 16, 4},       {0xC3, 2, U, k4K | k2M, 1536, 6},
    {0xC3, 2, U, k1G, 16, 4},             {0xC4, 1, D, k2M | k4M, 32, 4},
    {0xCA, 2, U, k4K, 512, 4},
};
// clang-format on

}  // namespace

TlbDescriptorRows find_tlb_descriptor(uint8_t value) {
    const auto *end = std::end(kRows);
    const auto *first =
        std::lower_bound(std::begin(kRows), end, value, [](const TlbDescriptor &d, uint8_t v) { return d.value < v; });
    const auto *last = std::find_if(first, end, [&](const TlbDescriptor &d) { return d.value != value; });
    return {first, static_cast<unsigned>(last - first)};
}

TlbDescriptorTable tlb_descriptor_table() { return {kRows, static_cast<unsigned>(std::size(kRows))}; }

}  // namespace cpuprobe::decode
