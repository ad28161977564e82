// libvirt's CPU data read in any layout XML allows, what it holds beside the
// answers warned about, and the XML libvirt keeps beside it that holds no
// processor's CPUID refused saying what it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answers.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::Registers;

// Leaf 0 in the layout libvirt writes: two leading blanks and a closing newline, which the
// one-line case strips with substr(2, size - 3) so that only the element itself is left.
const std::string kLeaf0 =
    "  <cpuid eax_in='0x00000000' ecx_in='0x00' eax='0x0000000d' ebx='0x68747541' ecx='0x444d4163' "
    "edx='0x69746e65'/>\n";
const std::string kLeaf1 =
    "  <cpuid eax_in='0x00000001' ecx_in='0x00' eax='0x00870f10' ebx='0x00100800' ecx='0x7ed8320b' "
    "edx='0x178bfbff'/>\n";
// Leaf 1 and leaf 7 also make up the feature-bit file refused below, whose whole point is that
// leaf 0 is missing.
const std::string kLeaf7 =
    "  <cpuid eax_in='0x00000007' ecx_in='0x00' eax='0x00000000' ebx='0x219c91a9' ecx='0x00400004' "
    "edx='0x00000000'/>\n";

std::string cpudata(const std::string &inside) {
    return "<!-- AMD Ryzen of our own making, <as> a comment may say -->\n<cpudata arch='x86'>\n" + inside +
           "</cpudata>\n";
}

// Each case must read as one machine with one processor numbered 0. The answer count shows which
// elements were taken, and each listed warning need only start the real message.
TEST(LibvirtFormat, ReadsTheAnswersInAnyLayout) {
    const struct {
        const char *variant;
        std::string text;
        std::size_t answers;
        std::vector<std::string> warnings;
    } cases[] = {
        {"as libvirt writes it", cpudata(kLeaf0 + kLeaf1 + kLeaf7), 3, {}},
        {"attributes in another order, double quotes, no ecx_in",
         cpudata(kLeaf0 + "<cpuid edx=\"0x178bfbff\" ecx=\"0x7ed8320b\" ebx=\"0x00100800\" eax=\"0x00870f10\" "
                          "eax_in=\"0x1\"/>\n"),
         2,
         {}},
        {"elements on one line, and one over three",
         "<?xml version='1.0'?><cpudata arch='x86'>" + kLeaf0.substr(2, kLeaf0.size() - 3) +
             "<cpuid eax_in='0x1' ecx_in='0x0'\n eax='0x00870f10' ebx='0x00100800'\n ecx='0x7ed8320b' "
             "edx='0x178bfbff'/></cpudata>",
         2,
         {}},
        {"an MSR's value",
         cpudata(kLeaf0 + "  <msr index='0x10a' edx='0x00000000' eax='0x0000006b'/>\n" + kLeaf1),
         2,
         {"4: <msr> holds a model-specific register, not CPUID: left out"}},
        {"a cpuid element without a register",
         cpudata(kLeaf0 + "  <cpuid eax_in='0x00000006' ecx_in='0x00' eax='0x00000004' ebx='0x0'/>\n"),
         1,
         {"4: not a libvirt cpuid element: \"<cpuid eax_in='0x00000006' ecx_in='0x00'...\" (expected eax_in, ecx_in, "
          "eax, ebx, ecx, edx in hex)"}},
        {"a register not in hex",
         cpudata(kLeaf0 + "  <cpuid eax_in='0x6' ecx_in='0x0' eax='4' ebx='0x0' ecx='0x0' edx='0x0'/>\n"),
         1,
         {"4: not a libvirt cpuid element"}},
        {"an element libvirt does not write there",
         cpudata(kLeaf0 + "  <feature name='sse4a'/>\n"),
         1,
         {"4: an element libvirt's CPU data does not hold: \"<feature name='sse4a'/>\""}},
        {"broken markup", cpudata(kLeaf0 + "  <cpuid eax_in='0x1\n"), 1, {"4: not an XML element"}},
    };
    // Every layout, including the one missing ecx_in, reads without a refusal, since read_or_fail
    // stops the test on one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.variant);
        const auto file = read_or_fail(c.text);
        ASSERT_EQ(file.machines.size(), 1u);
        EXPECT_EQ(numbers_of(file.machines.front().machine), std::vector<unsigned>{0});
        EXPECT_EQ(answer_count(file.machines.front().machine), c.answers);
        const auto warnings = warnings_of(file.machines.front());
        ASSERT_EQ(warnings.size(), c.warnings.size()) << ::testing::PrintToString(warnings);
        // rfind(prefix, 0) == 0 holds only when the warning begins with the expected text, so a
        // case can give just the line and the start of the message.
        for (std::size_t i = 0; i < warnings.size(); ++i) EXPECT_EQ(warnings[i].rfind(c.warnings[i], 0), 0u);
    }
    // A second read checks the values, not just the count: the ecx_in='0x01' answer must land on
    // subleaf 1 of leaf 0xd.
    const auto file = read_or_fail(
        cpudata(kLeaf0 + kLeaf1 +
                "  <cpuid eax_in='0x0000000d' ecx_in='0x01' eax='0x0000000f' ebx='0x00000340' ecx='0x00000000' "
                "edx='0x00000000'/>\n"));
    const auto &cpu = file.machines.front().machine.processors.front().cpuid;
    // Registers compares in eax, ebx, ecx, edx order, matching the element's attributes whatever
    // order they were written in.
    EXPECT_EQ(cpu.query(1, 0), (Registers{0x00870f10, 0x00100800, 0x7ed8320b, 0x178bfbff}));
    EXPECT_EQ(cpu.query(0xd, 1), (Registers{0xf, 0x340, 0, 0}));
}

TEST(LibvirtFormat, WhatHoldsNoProcessorsCpuidIsRefusedSayingWhatItIs) {
    const struct {
        const char *what;
        std::string text;
        std::string refusal;
    } cases[] = {
        {"a CPU model definition (-host, -guest, -json)",
         "<cpu mode='custom' match='exact'>\n  <model fallback='forbid'>EPYC</model>\n  <vendor>AMD</vendor>\n"
         "  <feature policy='require' name='x2apic'/>\n</cpu>\n",
         "1: a libvirt CPU model definition (<cpu>), not CPUID data"},
        {"feature bits without leaf 0 (-enabled, -disabled)",
         "<!-- Features enabled by QEMU -->\n" + cpudata(kLeaf1 + kLeaf7),
         "0: libvirt feature bits without leaf 0 (as QEMU's enabled or disabled features), of no processor that can "
         "be named"},
        {"another architecture's data", "<cpudata arch='ppc64'>\n  <pvr value='0x004e1200'/>\n</cpudata>\n",
         "1: libvirt's CPU data of \"ppc64\", not x86"},
        {"CPU data without answers", "<cpudata arch='x86'>\n</cpudata>\n", "0: no CPUID lines: not a CPUID dump"},
        {"two answers for one leaf",
         cpudata(kLeaf0 + kLeaf1 +
                 "  <cpuid eax_in='0x1' ecx_in='0x0' eax='0x00870f10' ebx='0x01100800' ecx='0x7ed8320b' "
                 "edx='0x178bfbff'/>\n"),
         "5: CPUID 00000001.0 given twice with different answers (lines 4 and 5)"},
    };
    // In the two-answers case the line count is: comment 1, <cpudata> 2, leaf 0 on 3, leaf 1 on 4,
    // and its rival on 5, whose ebx differs.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(refusal_of(c.text), c.refusal);
    }
}

}  // namespace
}  // namespace cpuprobe_test
