// Codenames the signature decides without a brand: Intel's engineering
// samples say "Genuine Intel(R) CPU", and the Haswell-E/EP/EX and Ivy
// Bridge-E/EP/EX dies are told apart by the stepping (the Xeon E7 v2 and v3
// are 306E7 and 306F4 alone, by their spec updates) and, for Haswell at
// stepping 2, by more cores than any Haswell-E has (8). What the registers
// leave open stays empty.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "decode/names/processor_name.h"

namespace {

using cpuprobe::decode::name_processor;
using cpuprobe::decode::NameQuery;

struct Case {
    unsigned model, stepping;
    const char *brand;
    std::optional<unsigned> cores;
    const char *uarch;
    const char *codename;  // nullptr: left open
};

constexpr const char *kSample = "Genuine Intel(R) CPU @ 2.70GHz";

const Case kCases[] = {
    {0x3F, 2, kSample, 14, "Haswell", "Haswell-EP"},  // more cores than a Haswell-E has
    {0x3F, 2, kSample, 8, "Haswell", nullptr},        // 8 cores: an i7-5960X or a Xeon E5
    {0x3F, 2, kSample, std::nullopt, "Haswell", nullptr},
    {0x3F, 4, kSample, 18, "Haswell", "Haswell-EX"},
    {0x3F, 4, kSample, std::nullopt, "Haswell", "Haswell-EX"},
    {0x3F, 2, "Intel(R) Core(TM) i7-5960X CPU @ 3.00GHz", 8, "Haswell", "Haswell-E"},
    {0x3F, 2, "Intel(R) Xeon(R) CPU E5-2699 v3 @ 2.30GHz", 18, "Haswell", "Haswell-EP"},
    {0x3F, 4, "Intel(R) Xeon(R) CPU E7-8890 v3 @ 2.50GHz", 18, "Haswell", "Haswell-EX"},
    {0x3E, 7, kSample, 15, "Ivy Bridge", "Ivy Bridge-EX"},
    {0x3E, 4, kSample, 12, "Ivy Bridge", nullptr},  // E or EP
    {0x3E, 3, kSample, 12, "Ivy Bridge", nullptr},  // an early sample: EP or EX
    {0x3E, 4, "Intel(R) Core(TM) i7-4960X CPU @ 3.60GHz", 6, "Ivy Bridge", "Ivy Bridge-E"},
};

TEST(SteppingCodenames, TheSteppingAndCoreCountNameWhatTheyDecide) {
    for (const Case &c : kCases) {
        NameQuery q;
        q.vendor_id = "GenuineIntel";
        q.family = 6;
        q.model = c.model;
        q.stepping = c.stepping;
        q.brand = c.brand;
        q.cores = c.cores;
        SCOPED_TRACE(std::to_string(c.model) + "." + std::to_string(c.stepping) + " " + c.brand + ", " +
                     (c.cores ? std::to_string(*c.cores) : std::string("?")) + " cores");
        const auto names = name_processor(q);
        EXPECT_EQ(names.uarch, std::optional<std::string>(c.uarch));
        EXPECT_EQ(names.codename, c.codename ? std::optional<std::string>(c.codename) : std::nullopt);
    }
}

}  // namespace
