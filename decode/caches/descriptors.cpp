#include "decode/caches/descriptors.h"

#include <algorithm>
#include <iterator>

namespace cpuprobe::decode {
namespace {

constexpr uint32_t kRegisterInvalid = 1u << 31;  // a register whose bit 31 is set holds no descriptors
constexpr uint8_t kNoL2OrL3 = 0x40;              // "no L2, or if the L2 is valid, no L3"
constexpr uint8_t kXeonMpL3 = 0x49;              // an L3 on family 0Fh model 06h, an L2 elsewhere

struct Descriptor {
    uint8_t value;
    unsigned level;
    CacheType type;
    unsigned size_kb, ways, line;
};

constexpr CacheType D = CacheType::data, I = CacheType::instruction, U = CacheType::unified;

// Intel SDM vol. 2A, CPUID leaf 2 descriptor table, and application note 485
// for the 39h-3Eh descriptors of some Celerons that later manuals dropped.
// "Sectored" caches are listed with their line size.
// clang-format off
constexpr Descriptor kDescriptors[] = {
    {0x06, 1, I, 8, 4, 32},       {0x08, 1, I, 16, 4, 32},       {0x09, 1, I, 32, 4, 64},
    {0x0A, 1, D, 8, 2, 32},       {0x0C, 1, D, 16, 4, 32},       {0x0D, 1, D, 16, 4, 64},
    {0x0E, 1, D, 24, 6, 64},      {0x1D, 2, U, 128, 2, 64},      {0x21, 2, U, 256, 8, 64},
    {0x22, 3, U, 512, 4, 64},     {0x23, 3, U, 1024, 8, 64},     {0x24, 2, U, 1024, 16, 64},
    {0x25, 3, U, 2048, 8, 64},    {0x29, 3, U, 4096, 8, 64},     {0x2C, 1, D, 32, 8, 64},
    {0x30, 1, I, 32, 8, 64},      {0x39, 2, U, 128, 4, 64},      {0x3A, 2, U, 192, 6, 64},
    {0x3B, 2, U, 128, 2, 64},     {0x3C, 2, U, 256, 4, 64},      {0x3D, 2, U, 384, 6, 64},
    {0x3E, 2, U, 512, 4, 64},     {0x41, 2, U, 128, 4, 32},      {0x42, 2, U, 256, 4, 32},
    {0x43, 2, U, 512, 4, 32},     {0x44, 2, U, 1024, 4, 32},     {0x45, 2, U, 2048, 4, 32},
    {0x46, 3, U, 4096, 4, 64},    {0x47, 3, U, 8192, 8, 64},     {0x48, 2, U, 3072, 12, 64},
    {0x49, 2, U, 4096, 16, 64},   {0x4A, 3, U, 6144, 12, 64},    {0x4B, 3, U, 8192, 16, 64},
    {0x4C, 3, U, 12288, 12, 64},  {0x4D, 3, U, 16384, 16, 64},   {0x4E, 2, U, 6144, 24, 64},
    {0x60, 1, D, 16, 8, 64},      {0x66, 1, D, 8, 4, 64},        {0x67, 1, D, 16, 4, 64},
    {0x68, 1, D, 32, 4, 64},      {0x78, 2, U, 1024, 4, 64},     {0x79, 2, U, 128, 8, 64},
    {0x7A, 2, U, 256, 8, 64},     {0x7B, 2, U, 512, 8, 64},      {0x7C, 2, U, 1024, 8, 64},
    {0x7D, 2, U, 2048, 8, 64},    {0x7F, 2, U, 512, 2, 64},      {0x80, 2, U, 512, 8, 64},
    {0x82, 2, U, 256, 8, 32},     {0x83, 2, U, 512, 8, 32},      {0x84, 2, U, 1024, 8, 32},
    {0x85, 2, U, 2048, 8, 32},    {0x86, 2, U, 512, 4, 64},      {0x87, 2, U, 1024, 8, 64},
    {0xD0, 3, U, 512, 4, 64},     {0xD1, 3, U, 1024, 4, 64},     {0xD2, 3, U, 2048, 4, 64},
    {0xD6, 3, U, 1024, 8, 64},    {0xD7, 3, U, 2048, 8, 64},     {0xD8, 3, U, 4096, 8, 64},
    {0xDC, 3, U, 1536, 12, 64},   {0xDD, 3, U, 3072, 12, 64},    {0xDE, 3, U, 6144, 12, 64},
    {0xE2, 3, U, 2048, 16, 64},   {0xE3, 3, U, 4096, 16, 64},    {0xE4, 3, U, 8192, 16, 64},
    {0xEA, 3, U, 12288, 24, 64},  {0xEB, 3, U, 18432, 24, 64},   {0xEC, 3, U, 24576, 24, 64},
};
// clang-format on

const Descriptor *find(uint8_t value) {
    const auto *end = std::end(kDescriptors);
    const auto *it = std::lower_bound(std::begin(kDescriptors), end, value,
                                      [](const Descriptor &d, uint8_t v) { return d.value < v; });
    return it != end && it->value == value ? it : nullptr;
}

}  // namespace

std::vector<CacheReport> descriptor_caches(const CpuidView &cpu, const Identity &id) {
    std::vector<CacheReport> caches;
    if (cpu.max_leaf() < 2) return caches;
    const Registers r = cpu.query(2, 0);
    const bool xeon_mp = id.signature.family == 0xF && id.signature.model == 6;
    int reg_index = 0;
    for (uint32_t reg : {r.eax, r.ebx, r.ecx, r.edx}) {
        const bool first = reg_index++ == 0;
        if (reg & kRegisterInvalid) continue;
        // AL is not a descriptor: it says how often to execute leaf 2 (always 1).
        for (unsigned byte = first ? 1 : 0; byte < 4; ++byte) {
            const auto value = static_cast<uint8_t>(reg >> (8 * byte));
            if (value == kNoL2OrL3) continue;
            const Descriptor *d = find(value);
            if (!d) continue;
            CacheReport report;
            Cache &c = report.cache;
            c.level = value == kXeonMpL3 && xeon_mp ? 3 : d->level;
            c.type = d->type;
            c.size_bytes = uint64_t(d->size_kb) * 1024;
            c.ways = d->ways;
            c.line_bytes = d->line;
            // Leaf 4 came with Intel's first multi-core processors: an Intel or
            // Centaur part that describes its caches only here has one core,
            // which every cache serves. Who shares another vendor's is unknown.
            report.sharing.scope =
                id.vendor == Vendor::other ? CacheSharing::Scope::unknown : CacheSharing::Scope::core;
            const bool duplicate = std::any_of(caches.begin(), caches.end(), [&](const CacheReport &seen) {
                return same_level_and_type(seen.cache, c);
            });
            if (!duplicate) caches.push_back(report);
        }
    }
    return caches;
}

}  // namespace cpuprobe::decode
