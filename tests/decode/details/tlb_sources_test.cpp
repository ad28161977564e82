// Each vendor's TLB sources, as one table of processors made in code:
// Intel's leaf 0x18 against its leaf 2 descriptors, AMD's 0x80000005/6 and
// 0x80000019 (and leaf 2 left alone), Centaur's descriptors or its AMD
// layout, Transmeta's 0x80000005 EBX, and Cyrix's leaf 2 left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/details/tlbs.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::Tlb;

// One TLB as "L1 data 4K,2M 64e 4w", ways "full" for 0 and "?" when not given.
std::string describe(const Tlb &t) {
    std::string pages;
    for (const std::string &p : t.page_sizes) pages += (pages.empty() ? "" : ",") + p;
    // A recorded zero means fully associative, which is different from the decoder leaving ways
    // unset.
    const std::string ways = !t.ways ? "?" : *t.ways == 0 ? "full" : std::to_string(*t.ways) + "w";
    std::string text = "L" + std::to_string(t.level) + " " + t.type + " " + pages + " " + std::to_string(t.entries) +
                       "e " + ways + " " + t.source;
    // A sharing count appears only when the source gives one; in the cases below only leaf 0x18
    // does, as its field plus one.
    if (t.shared_by) text += " by " + std::to_string(*t.shared_by);
    return text;
}

// The output runs through the same view and identify path that details_of uses, keeping the
// decoder's order, so each case must list its TLBs in that order.
std::vector<std::string> tlbs_of(const cpuprobe::RecordedCpuid &cpu) {
    const cpuprobe::CpuidView view(cpu);
    std::vector<std::string> out;
    for (const Tlb &t : cpuprobe::decode::decode_tlbs(view, cpuprobe::decode::identify(view)))
        out.push_back(describe(t));
    return out;
}

// Leaf 2 with AL = 1 and the descriptors given, lowest byte first after AL.
Answer leaf2(uint8_t a, uint8_t b = 0, uint8_t c = 0) {
    // For example, leaf2(0x63, 0xC3) gives EAX 0x00C36301, while EBX, ECX and EDX stay zero and so
    // carry no descriptors.
    return {2, 0, {uint32_t(c) << 24 | uint32_t(b) << 16 | uint32_t(a) << 8 | 1u, 0, 0, 0}};
}

// Leaf 0x18 subleaf: pages (EBX bits 0-3), ways, sets, type, level, fully associative, sharing IDs - 1.
Answer leaf18(uint32_t sub, uint32_t count, unsigned pages, unsigned ways, unsigned sets, unsigned type, unsigned level,
              bool full, unsigned sharing) {
    // For example, leaf18(1, 0, 0x9, 8, 128, 3, 2, false, 1) gives EBX 0x00080009 and EDX 0x4043.
    // Its 8 ways times 128 sets become 1024 entries, bits 0 and 3 of the page field become 4K and
    // 1G, and sharing 1 prints as "by 2".
    return {0x18, sub, {count, ways << 16 | pages, sets, sharing << 14 | (full ? 1u << 8 : 0) | level << 5 | type}};
}

// The what text serves only as the failure message, and tlbs is compared as a whole vector, so
// both count and order matter.
struct Case {
    const char *what;
    cpuprobe::RecordedCpuid cpu;
    std::vector<std::string> tlbs;
};

TEST(TlbSources, EachVendorReadsItsOwnLeaves) {
    // In the AMD case, 0x80000005 EBX 0x04600840 splits into halves. The data half is 4 ways and
    // 0x60 = 96 entries, and the instruction half is 8 ways and 0x40 = 64 entries. Each 0xFF ways
    // byte in EAX prints as fully associative.
    const Case cases[] = {
        {"Intel P6: leaf 2's descriptors, 02h fully associative as the SDM has it",
         processor({intel(2), leaf2(0x01, 0x02, 0x03)}),
         {"L1 instruction 4K 32e 4w cpuid 2", "L1 instruction 4M 2e full cpuid 2", "L1 data 4K 64e 4w cpuid 2"}},
        {"Intel: a descriptor of two arrays gives two TLBs, an STLB is level 2",
         processor({intel(2), leaf2(0x63, 0xC3)}),
         {"L1 data 2M,4M 32e 4w cpuid 2", "L1 data 1G 4e 4w cpuid 2", "L2 unified 4K,2M 1536e 6w cpuid 2",
          "L2 unified 1G 16e 4w cpuid 2"}},
        {"Intel: FEh sends to leaf 0x18, whose level counts from 1 and whose entries are ways x sets",
         processor({intel(0x18), leaf2(0xFE), leaf18(0, 1, 0x7, 8, 1, 2, 1, true, 1),
                    leaf18(1, 0, 0x9, 8, 128, 3, 2, false, 1)}),
         {"L1 instruction 4K,2M,4M 8e full cpuid 18h by 2", "L2 unified 4K,1G 1024e 8w cpuid 18h by 2"}},
        {"Intel: leaf 0x18 wins over descriptors leaf 2 still lists; its null subleaves describe nothing",
         processor({intel(0x18), leaf2(0x03), leaf18(0, 1, 0, 0, 0, 0, 0, false, 0),
                    leaf18(1, 0, 0x1, 4, 16, 4, 1, false, 0)}),
         {"L1 load 4K 64e 4w cpuid 18h by 1"}},
        {"Intel: an empty leaf 0x18 leaves the descriptors",
         processor({intel(0x18), leaf2(0x03)}),
         {"L1 data 4K 64e 4w cpuid 2"}},
        {"Intel: 0x80000005 is reserved, not read",
         processor({intel(2), leaf2(0x03), extended(0x80000006u), {0x80000005u, 0, {0xFF20FF20, 0xFF40FF40, 0, 0}}}),
         {"L1 data 4K 64e 4w cpuid 2"}},
        {"AMD: 0x80000005's counts and bytes, 0x80000006's and 0x80000019's codes; leaf 2 is not AMD's",
         processor({amd(2),
                    leaf2(0x03),
                    extended(0x80000019u),
                    {0x80000005u, 0, {0xFF40FF20, 0x04600840, 0, 0}},
                    {0x80000006u, 0, {0x0, 0x66006400, 0, 0}},
                    {0x80000019u, 0, {0xF040F040, 0xA0400000, 0, 0}}}),
         {"L1 data 4K 96e 4w cpuid 80000005h", "L1 instruction 4K 64e 8w cpuid 80000005h",
          "L1 data 2M,4M 64e full cpuid 80000005h", "L1 instruction 2M,4M 32e full cpuid 80000005h",
          "L2 data 4K 1536e 8w cpuid 80000006h", "L2 instruction 4K 1024e 8w cpuid 80000006h",
          "L1 data 1G 64e full cpuid 80000019h", "L1 instruction 1G 64e full cpuid 80000019h",
          "L2 data 1G 64e 32w cpuid 80000019h"}},
        {"AMD: an extended maximum short of 0x80000019 leaves its answer unread",
         processor({amd(1),
                    extended(0x80000006u),
                    {0x80000019u, 0, {0xF040F040, 0, 0, 0}},
                    {0x80000006u, 0, {0, 0x42004200, 0, 0}}}),
         {"L2 data 4K 512e 4w cpuid 80000006h", "L2 instruction 4K 512e 4w cpuid 80000006h"}},
        {"Centaur with descriptors (Nano, Zhaoxin): leaf 2",
         processor({centaur(2), leaf2(0x5A), extended(0x80000005u), {0x80000005u, 0, {0x04200420, 0, 0, 0}}}),
         {"L1 data 2M,4M 32e 4w cpuid 2"}},
        {"Centaur without descriptors (C3): 0x80000005 in AMD's layout, a count of reserved ways (0) no TLB, "
         "0x80000006's TLB fields unread",
         processor({centaur(1),
                    extended(0x80000006u),
                    {0x80000005u, 0, {0x00000005, 0x08800880, 0, 0}},
                    {0x80000006u, 0, {0, 0x42004200, 0, 0}}}),
         {"L1 data 4K 128e 8w cpuid 80000005h", "L1 instruction 4K 128e 8w cpuid 80000005h"}},
        {"Transmeta: 0x80000005 EBX alone",
         processor({leaf0("GenuineTMx86", 1), extended(0x80000006u), {0x80000005u, 0, {0x12345678, 0x04FF04FF, 0, 0}}}),
         {"L1 data 4K 255e 4w cpuid 80000005h", "L1 instruction 4K 255e 4w cpuid 80000005h"}},
        {"Cyrix: leaf 2 holds Cyrix's own descriptors, not read",
         processor({leaf0("CyrixInstead", 2), leaf2(0x70)}),
         {}},
    };
    // Each case decodes independently, so one failing vendor does not hide failures in the others.
    for (const Case &c : cases) EXPECT_EQ(tlbs_of(c.cpu), c.tlbs) << c.what;
}

}  // namespace
}  // namespace cpuprobe_test
