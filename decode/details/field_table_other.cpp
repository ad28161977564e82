// The hypervisor, Transmeta and Centaur ranges, field by field.
//
// Sources, cited per row by key:
//   [HV]   the hypervisor interface every hypervisor answers alike: leaf
//          40000000h gives the highest hypervisor leaf and the vendor
//          (Linux, arch/x86/include/asm/processor.h, hypervisor_cpuid_base())
//   [VMW]  VMware's timing leaf 40000010h, which KVM (QEMU) and ACRN follow
//          (Linux, arch/x86/kernel/cpu/vmware.c)
//   [TM]   Transmeta's Crusoe and Efficeon leaves (Linux,
//          arch/x86/kernel/cpu/transmeta.c, which reads and prints them)
//   [VIA]  VIA's PadLock programming guide, 0xC0000000-0xC0000001
//          (Linux, arch/x86/kernel/cpu/centaur.c, cpufeatures.h word 5)
// The feature table holds the flags Linux shows (0x80860001 EDX, 0xC0000001 EDX).
#include "decode/details/field_table.h"

#include <iterator>

namespace cpuprobe::decode {
namespace {

constexpr Reg EAX = Reg::eax, EBX = Reg::ebx, ECX = Reg::ecx, EDX = Reg::edx;
constexpr unsigned kAny = kAnyVendor, kTm = kTransmetaDefined, kCentaur = kCentaurDefined;
constexpr Unit FLAG = Unit::flag, NUM = Unit::number, HEX = Unit::hex, TEXT = Unit::text;

// clang-format off
// Columns: leaf, first and last subleaf, register, high bit, low bit, name,
// unit, vendors, codes (Unit::code only), source.
constexpr FieldRow kRows[] = {
    // 40000000h: any hypervisor
    {0x40000000, 0, 0, EAX, 31, 0, "highest hypervisor leaf", HEX, kAny, nullptr, "HV"},
    {0x40000000, 0, 0, EBX, 31, 0, "hypervisor vendor (1 of 3)", TEXT, kAny, nullptr, "HV"},
    {0x40000000, 0, 0, ECX, 31, 0, "hypervisor vendor (2 of 3)", TEXT, kAny, nullptr, "HV"},
    {0x40000000, 0, 0, EDX, 31, 0, "hypervisor vendor (3 of 3)", TEXT, kAny, nullptr, "HV"},
    // 40000010h: VMware's timing information
    {0x40000010, 0, 0, EAX, 31, 0, "TSC frequency", Unit::khz, kAny, nullptr, "VMW"},
    {0x40000010, 0, 0, EBX, 31, 0, "local APIC bus frequency", Unit::khz, kAny, nullptr, "VMW"},
    // 80860000h-80860007h: Transmeta
    {0x80860000, 0, 0, EAX, 31, 0, "highest Transmeta leaf", HEX, kTm, nullptr, "TM"},
    {0x80860000, 0, 0, EBX, 31, 0, "vendor (1 of 3)", TEXT, kTm, nullptr, "TM"},
    {0x80860000, 0, 0, EDX, 31, 0, "vendor (2 of 3)", TEXT, kTm, nullptr, "TM"},
    {0x80860000, 0, 0, ECX, 31, 0, "vendor (3 of 3)", TEXT, kTm, nullptr, "TM"},
    {0x80860001, 0, 0, EAX, 31, 0, "processor signature", HEX, kTm, nullptr, "TM"},
    {0x80860001, 0, 0, EBX, 31, 0, "processor revision", HEX, kTm, nullptr, "TM"},
    {0x80860001, 0, 0, ECX, 31, 0, "nominal frequency", Unit::mhz, kTm, nullptr, "TM"},
    {0x80860002, 0, 0, EAX, 31, 0, "Code Morphing Software revision", HEX, kTm, nullptr, "TM"},
    {0x80860002, 0, 0, EBX, 31, 0, "Code Morphing Software revision", HEX, kTm, nullptr, "TM"},
    {0x80860002, 0, 0, ECX, 31, 0, "Code Morphing Software revision", HEX, kTm, nullptr, "TM"},
    {0x80860003, 0, 0, EAX, 31, 0, "information string", TEXT, kTm, nullptr, "TM"},
    {0x80860003, 0, 0, EBX, 31, 0, "information string", TEXT, kTm, nullptr, "TM"},
    {0x80860003, 0, 0, ECX, 31, 0, "information string", TEXT, kTm, nullptr, "TM"},
    {0x80860003, 0, 0, EDX, 31, 0, "information string", TEXT, kTm, nullptr, "TM"},
    {0x80860004, 0, 0, EAX, 31, 0, "information string", TEXT, kTm, nullptr, "TM"},
    {0x80860004, 0, 0, EBX, 31, 0, "information string", TEXT, kTm, nullptr, "TM"},
    {0x80860004, 0, 0, ECX, 31, 0, "information string", TEXT, kTm, nullptr, "TM"},
    {0x80860004, 0, 0, EDX, 31, 0, "information string", TEXT, kTm, nullptr, "TM"},
    {0x80860005, 0, 0, EAX, 31, 0, "information string", TEXT, kTm, nullptr, "TM"},
    {0x80860005, 0, 0, EBX, 31, 0, "information string", TEXT, kTm, nullptr, "TM"},
    {0x80860005, 0, 0, ECX, 31, 0, "information string", TEXT, kTm, nullptr, "TM"},
    {0x80860005, 0, 0, EDX, 31, 0, "information string", TEXT, kTm, nullptr, "TM"},
    {0x80860006, 0, 0, EAX, 31, 0, "information string", TEXT, kTm, nullptr, "TM"},
    {0x80860006, 0, 0, EBX, 31, 0, "information string", TEXT, kTm, nullptr, "TM"},
    {0x80860006, 0, 0, ECX, 31, 0, "information string", TEXT, kTm, nullptr, "TM"},
    {0x80860006, 0, 0, EDX, 31, 0, "information string", TEXT, kTm, nullptr, "TM"},
    {0x80860007, 0, 0, EAX, 31, 0, "current frequency", Unit::mhz, kTm, nullptr, "TM"},
    {0x80860007, 0, 0, EBX, 31, 0, "current voltage (mV)", NUM, kTm, nullptr, "TM"},
    {0x80860007, 0, 0, ECX, 31, 0, "current performance (percent)", NUM, kTm, nullptr, "TM"},
    {0x80860007, 0, 0, EDX, 31, 0, "current gate delay (fs)", NUM, kTm, nullptr, "TM"},
    // C0000000h-C0000001h: Centaur's range
    {0xC0000000, 0, 0, EAX, 31, 0, "highest Centaur leaf", HEX, kCentaur, nullptr, "VIA"},
    {0xC0000001, 0, 0, EDX, 0, 0, "alternate instruction set", FLAG, kCentaur, nullptr, "VIA"},
    {0xC0000001, 0, 0, EDX, 1, 1, "alternate instruction set enabled", FLAG, kCentaur, nullptr, "VIA"},
    {0xC0000001, 0, 0, EDX, 4, 4, "LongHaul MSR 0x110A", FLAG, kCentaur, nullptr, "VIA"},
    {0xC0000001, 0, 0, EDX, 5, 5, "FEMMS", FLAG, kCentaur, nullptr, "VIA"},
};
// clang-format on

}  // namespace

FieldTable other_field_table() { return {kRows, std::size(kRows)}; }

}  // namespace cpuprobe::decode
