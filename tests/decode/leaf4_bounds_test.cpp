// Leaf 4's list of caches ends with its first empty subleaf; a subleaf of a
// reserved type names nothing but does not end it; one that never ends is
// read no further than 32 subleaves, so a cache named only beyond them is
// not taken.
#include <gtest/gtest.h>

#include <cstdint>

#include "decode/decode.h"
#include "expected_caches.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::CacheType;

TEST(Leaf4Bounds, AListThatNeverEndsIsReadToItsBound) {
    // Subleaves 0-31 an L1d, subleaf 32 an L2, and so on without end.
    struct Endless final : cpuprobe::CpuidSource {
        Registers query(uint32_t leaf, uint32_t subleaf) const override {
            if (leaf == 0) return intel(4).r;
            if (leaf != 4) return {};
            return subleaf < 32 ? Registers{0x00000121, 0x01C0003F, 0x0000003F, 0}
                                : Registers{0x00000143, 0x03C0003F, 0x000003FF, 0};
        }
    } endless;
    expect_caches(cpuprobe::decode::decode(endless).caches, {{1, CacheType::data, 32}});
}

TEST(Leaf4Bounds, AReservedTypeNamesNothingButTheListGoesOn) {
    // Subleaf 0: type 4 (reserved), level 1; subleaf 1: an L2.
    const auto cpu = processor(
        {intel(4), {4, 0, {0x00000124, 0x01C0003F, 0x0000003F, 0}}, {4, 1, {0x00000143, 0x03C0003F, 0x000003FF, 0}}});
    expect_caches(cpuprobe::decode::decode(cpu).caches, {{2, CacheType::unified, 1024}});
}

}  // namespace
}  // namespace cpuprobe_test
