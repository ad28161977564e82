// Who made the processor: the vendor strings we know, held against two other
// lists of them, the register values in clang's <cpuid.h> (which also fix the
// order of EBX, EDX and ECX) and the c_ident strings of Linux's
// arch/x86/kernel/cpu; and whether it says a hypervisor runs it, which only
// the vendors that define leaf 1 ECX bit 31 do.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "decode/decode.h"
#include "synthetic_cpuid.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::decode::decode;

// clang 14, lib/Headers/cpuid.h: signature_<VENDOR>_{ebx,edx,ecx}.
struct ClangSignature {
    const char *vendor;
    uint32_t ebx, edx, ecx;
    const char *name;  // what we call the vendor; the trimmed string for those we do not know
};
// clang-format off
constexpr ClangSignature kClang[] = {
    {"INTEL",   0x756e6547, 0x49656e69, 0x6c65746e, "Intel"},
    {"AMD",     0x68747541, 0x69746e65, 0x444d4163, "AMD"},
    {"HYGON",   0x6f677948, 0x6e65476e, 0x656e6975, "Hygon"},
    {"CENTAUR", 0x746e6543, 0x48727561, 0x736c7561, "Centaur"},
    {"VIA",     0x20414956, 0x20414956, 0x20414956, "VIA"},
    {"CYRIX",   0x69727943, 0x736e4978, 0x64616574, "CyrixInstead"},
    {"NSC",     0x646f6547, 0x79622065, 0x43534e20, "Geode by NSC"},
};
// clang-format on

TEST(VendorIds, ClangsSignaturesNameTheirVendors) {
    for (const ClangSignature &s : kClang) {
        SCOPED_TRACE(s.vendor);
        const auto cpu = processor({{0, 0, {1, s.ebx, s.ecx, s.edx}}});
        EXPECT_EQ(cpuprobe::decode::decode(cpu).vendor, s.name);
    }
}

// Linux's c_ident for the one vendor clang's header leaves out (zhaoxin.c).
// "AMDisbetter!" (AMD's K5 engineering samples) is in neither list.
TEST(VendorIds, LinuxsIdentNamesZhaoxin) {
    EXPECT_EQ(cpuprobe::decode::decode(processor({leaf0("  Shanghai  ", 1)})).vendor, "Zhaoxin");
}

// A vendor no list knows is named by its string without the blanks around it,
// and a run of blanks inside it is one space (RDC's "Genuine  RDC"); vendor_id
// keeps the twelve characters as they are.
TEST(VendorIds, AnUnknownVendorIsItsStringWithBlanksTidied) {
    const struct {
        const char id[13];
        const char *name;
    } cases[] = {{"  AcmeChips ", "AcmeChips"}, {"Genuine  RDC", "Genuine RDC"}, {" A  B \t  C  ", "A B C"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        const cpuprobe::CpuInfo info = cpuprobe::decode::decode(processor({leaf0(c.id, 1)}));
        EXPECT_EQ(info.vendor, c.name);
        EXPECT_EQ(info.vendor_id, c.id);
    }
}

TEST(Hypervisor, OnlyVendorsThatDefineTheBitSayOneRuns) {
    constexpr uint32_t kGuest = 1u << 31;                                 // leaf 1 ECX
    const Registers kvm{0x40000001, 0x4B4D564B, 0x564B4D56, 0x0000004D};  // "KVMKVMKVM"
    const Registers silent{0x40000001, 0, 0, 0};
    // clang-format off
    const struct {
        const char *name;
        Answer leaf0;
        uint32_t signature;
        Registers leaf40000000;
        bool present;
        std::optional<std::string> hypervisor;
    } cases[] = {
        {"Intel guest", intel(1), 0x000A0671, kvm, true, "KVMKVMKVM"},
        {"Intel guest whose hypervisor gives no name", intel(1), 0x000A0671, silent, true, std::nullopt},
        {"AMD guest", amd(1), 0x00B00F21, kvm, true, "KVMKVMKVM"},
        {"Zhaoxin guest", leaf0("  Shanghai  ", 1), 0x000107B5, kvm, true, "KVMKVMKVM"},
        {"C7 (Centaur family 6 model 0Ah) guest", centaur(1), 0x000006A9, kvm, true, "KVMKVMKVM"},
        {"C3 Samuel: ECX is junk", centaur(1), 0x00000663, kvm, false, std::nullopt},
        {"WinChip: ECX is junk", centaur(1), 0x00000541, kvm, false, std::nullopt},
        {"an unknown vendor defines no such bit", leaf0("Virtual CPU ", 1), 0x00000F4A, kvm, false, std::nullopt},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto info =
            decode(processor({c.leaf0, {1, 0, {c.signature, 0, kGuest, 0}}, {0x40000000u, 0, c.leaf40000000}}));
        EXPECT_EQ(info.hypervisor_present, c.present);
        EXPECT_EQ(info.hypervisor, c.hypervisor);
    }
}

}  // namespace
}  // namespace cpuprobe_test
