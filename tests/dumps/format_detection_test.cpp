// Which format a file is, told by a line only that format writes, whatever
// comes before it; and a file of no format we read told apart from one of
// a known format that holds no answers.
#include <gtest/gtest.h>

#include <string>

#include "answers.h"

namespace cpuprobe_test {
namespace {

const std::string kNotRecognised =
    "0: format not recognised; cpureport reads its own --raw output, CPUID register dumps, libcpuid's and cpuid -r's "
    "raw output, hwloc-gather-cpuid files and libvirt's <cpudata>";

TEST(FormatDetection, EachFormatIsToldByItsOwnLinesAfterAnyPreamble) {
    // A line of prose, a blank line and a CPU 0: header, none of which settles the format. Each
    // case must be told apart by the line that follows.
    const std::string preamble = "Saved on host 17\n\nCPU 0:\n";  // a header several formats share
    const struct {
        const char *format;
        std::string text;
    } cases[] = {
        {"cpuid -r", "   0x00000000 0x00: eax=0x00000001 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n"},
        {"cpuid's old raw files", "   0x00000000: eax=0x00000001 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n"},
        {"hwloc-gather-cpuid", "# mask e[abcd]x => e[abcd]x\n1 0 0 0 0 => 1 756e6547 6c65746e 49656e69\n"},
        {"hwloc-gather-cpuid, without its header", "1 0 0 0 0 => 1 756e6547 6c65746e 49656e69\n"},
        {"libvirt",
         "<cpudata arch='x86'>\n  <cpuid eax_in='0x0' ecx_in='0x0' eax='0x1' ebx='0x756e6547' "
         "ecx='0x6c65746e' edx='0x49656e69'/>\n</cpudata>\n"},
        {"register dump", "CPUID 00000000: 00000001-756E6547-6C65746E-49656E69\n"},
        {"our own", "CPUID 00000000.0: 00000001 756e6547 6c65746e 49656e69\n"},
        {"libcpuid", "basic_cpuid[0]=00000001 756e6547 6c65746e 49656e69\n"},
    };
    // Every case answers leaf 0 with EAX 1 and the same three vendor registers, so each format
    // must give the same registers at leaf 0, subleaf 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        const auto file = read_or_fail(preamble + c.text);
        ASSERT_EQ(file.machines.size(), 1u);
        const auto &cpu = file.machines.front().machine.processors.front().cpuid;
        EXPECT_EQ(cpu.query(0, 0), (cpuprobe::Registers{1, 0x756e6547, 0x6c65746e, 0x49656e69}));
    }
}

// Text that matches no format gets kNotRecognised, and headers alone, such as CPU 0:, do not count
// as a format. A file in a known format with no answers gets the refusal for having no CPUID lines
// instead.
TEST(FormatDetection, AFileOfNoFormatWeReadIsToldFromOneWithoutAnswers) {
    const struct {
        const char *what;
        std::string text;
        std::string refusal;
    } cases[] = {
        {"prose", "Dear reader,\nthis is a letter.\n", kNotRecognised},
        {"hwloc's topology XML", "<?xml version=\"1.0\"?>\n<topology version=\"2.0\">\n</topology>\n", kNotRecognised},
        {"only headers several formats share", "CPU 0:\nCPU 1:\n", kNotRecognised},
        {"hex that is no format's", "0x00000000 0x00 0x0000000d\n", kNotRecognised},
        {"hwloc's header alone", "# mask e[abcd]x => e[abcd]x\n", "0: no CPUID lines: not a CPUID dump"},
        {"libvirt's CPU data without answers", "<cpudata arch='x86'>\n</cpudata>\n",
         "0: no CPUID lines: not a CPUID dump"},
        {"cpuid's decoded output", "CPU:\n   vendor_id = \"AuthenticAMD\"\n",
         "0: cpuid's decoded output holds no registers: save them with cpuid -r"},
    };
    // refusal_of returns "LINE: message" and checks that nothing of the refused file was kept.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(refusal_of(c.text), c.refusal);
    }
}

}  // namespace
}  // namespace cpuprobe_test
