// A C++ host that links cpuprobe's import library and calls the exports as
// any C function: the vendor and the brand string from CPUID, then the
// time-stamp counter's rate and how far it counted meanwhile. The header
// declares them extern "C".
#include <cpuprobe.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

constexpr uint32_t kExtendedRange = 0x80000000u;  // leaf that reports the highest extended leaf
constexpr uint32_t kBrandFirst = 0x80000002u;     // the brand string fills leaves 0x80000002..4,
constexpr uint32_t kBrandLast = 0x80000004u;      // 16 characters to each

CpuidRegisters query(uint32_t leaf) {
    CpuidRegisters regs = {leaf, 0, 0, 0};  // eax = leaf, ecx = subleaf 0
    cpuid(&regs);
    return regs;
}

// The characters of the given registers, four to each, low byte first.
std::string text_of(std::initializer_list<uint32_t> words) {
    std::string text;
    for (uint32_t word : words) {
        char bytes[4];
        std::memcpy(bytes, &word, sizeof bytes);
        text.append(bytes, sizeof bytes);
    }
    return text.substr(0, text.find('\0'));
}

std::string brand_string() {
    if (query(kExtendedRange).eax < kBrandLast) return "no brand string";
    std::string brand;
    for (uint32_t leaf = kBrandFirst; leaf <= kBrandLast; ++leaf) {
        const CpuidRegisters regs = query(leaf);
        brand += text_of({regs.eax, regs.ebx, regs.ecx, regs.edx});
    }
    // Some processors pad the string with blanks on one side or the other.
    const size_t first = brand.find_first_not_of(' ');
    if (first == std::string::npos) return "no brand string";
    return brand.substr(first, brand.find_last_not_of(' ') + 1 - first);
}

}  // namespace

int main() {
    const CpuidRegisters leaf0 = query(0);
    const std::string vendor = text_of({leaf0.ebx, leaf0.edx, leaf0.ecx});  // in text order
    const uint64_t start = rdtsc();
    const float mhz = ProcSpeedCalc();  // about one second
    const unsigned long long counted = rdtsc() - start;
    std::printf("%s, %s, TSC %.3f MHz, %llu counts meanwhile\n", vendor.c_str(), brand_string().c_str(), mhz, counted);
    return 0;
}
