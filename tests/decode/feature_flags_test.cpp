// A flag comes only from a bit its vendor defines: elsewhere the extended
// leaves are reserved and some processors leave junk in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "decode.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

constexpr uint32_t kAll = 0xFFFFFFFF;

// Every bit of leaf 1 ECX and of 0x80000001/7/8 set; the vendor decides what counts.
std::set<std::string> flags_of(Answer leaf0, uint32_t signature) {
    const auto cpu = processor({leaf0,
                                {1, 0, {signature, 0, kAll, 0}},
                                extended(0x80000008u),
                                {0x80000001u, 0, {0, 0, kAll, kAll}},
                                {0x80000007u, 0, {0, 0, 0, kAll}},
                                {0x80000008u, 0, {0, kAll, 0, 0}}});
    const auto info = cpuprobe::decode::decode(cpu);
    // pni stands for leaf 1 ECX; the others are the extended leaves' flags.
    std::set<std::string> seen;
    for (const char *name :
         {"pni", "lahf_lm", "abm", "3dnowprefetch", "svm", "sse4a", "xop", "topoext", "syscall", "nx", "pdpe1gb",
          "rdtscp", "lm", "mmxext", "3dnow", "3dnowext", "constant_tsc", "clzero", "wbnoinvd"}) {
        if (std::count(info.features.begin(), info.features.end(), name)) seen.insert(name);
    }
    if (info.invariant_tsc) seen.insert("(invariant TSC)");
    return seen;
}

TEST(Features, EachVendorsExtendedBitsOnly) {
    const std::set<std::string> intel_defined = {"pni",     "lahf_lm",      "abm",      "3dnowprefetch",
                                                 "syscall", "nx",           "pdpe1gb",  "rdtscp",
                                                 "lm",      "constant_tsc", "wbnoinvd", "(invariant TSC)"};
    EXPECT_EQ(flags_of(intel(1), 0x000906A3), intel_defined);

    std::set<std::string> amd_defined = intel_defined;
    amd_defined.insert({"svm", "sse4a", "xop", "topoext", "mmxext", "3dnow", "3dnowext", "clzero"});
    EXPECT_EQ(flags_of(amd(1), 0x00A20F10), amd_defined);

    // The C7 (family 6 model 0Ah) defines leaf 1 ECX; Centaur keeps 3DNow! in bit 31.
    std::set<std::string> centaur_defined = intel_defined;
    centaur_defined.erase("wbnoinvd");
    centaur_defined.insert("3dnow");
    EXPECT_EQ(flags_of(centaur(1), 0x000006A9), centaur_defined);

    // The C3 Samuel (model 6) leaves ECX unwritten: nothing from it.
    std::set<std::string> samuel = centaur_defined;
    for (const char *ecx_flag : {"pni", "lahf_lm", "abm", "3dnowprefetch"}) samuel.erase(ecx_flag);
    EXPECT_EQ(flags_of(centaur(1), 0x00000660), samuel);

    // A vendor whose extended leaves this library cannot vouch for.
    EXPECT_EQ(flags_of(leaf0("GenuineTMx86", 1), 0x00000543), std::set<std::string>{"pni"});
}

}  // namespace
}  // namespace cpuprobe_test
