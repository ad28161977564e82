// The signature's fields (leaf 1 EAX) as the vendors combine them: the
// extended model counts in families 6 and 0Fh, the extended family only in 0Fh.
#include <gtest/gtest.h>

#include <cstdint>

#include "model/signature.h"

namespace cpuprobe_test {
namespace {

struct SignatureCase {
    uint32_t eax;
    unsigned family, model, stepping;
};

TEST(Signature, ExtendedFamilyAndModelFollowTheVendorRules) {
    // clang-format off
    const SignatureCase cases[] = {
        {0x000A0671, 6, 0xA7, 1},   // family 6: extended model counts
        {0x00000633, 6, 0x3, 3},    // Pentium II
        {0x00010543, 5, 0x4, 3},    // family 5: extended model ignored
        {0x00000F29, 15, 0x2, 9},   // Pentium 4: family 0Fh, extended family 0
        {0x00020F12, 15, 0x21, 2},  // Athlon 64 X2
        {0x00830F10, 0x17, 0x31, 0},  // Zen 2: 0Fh + 08h
        {0x00A20F10, 0x19, 0x21, 0},  // Zen 3
        {0x0FFF0FFF, 0xF + 0xFF, 0xFF, 0xF},  // every field at its maximum
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "signature 0x" << c.eax);
        const auto s = cpuprobe::decode_signature(c.eax);
        EXPECT_EQ(s.family, c.family);
        EXPECT_EQ(s.model, c.model);
        EXPECT_EQ(s.stepping, c.stepping);
    }
}

}  // namespace
}  // namespace cpuprobe_test
