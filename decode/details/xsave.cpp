#include "decode/details/xsave.h"

#include "decode/details/leaf_access.h"
#include "model/bits.h"

namespace cpuprobe::decode {
namespace {

constexpr unsigned kXsaveBit = 26;     // leaf 1 ECX
constexpr unsigned kXsavecBit = 1;     // leaf 0xD.1 EAX
constexpr unsigned kXsavesBit = 3;     // leaf 0xD.1 EAX
constexpr unsigned kLegacyRegion = 2;  // components 0 and 1 live in the 512-byte legacy region

}  // namespace

std::string xsave_component_name(unsigned index) {
    // SDM vol. 1, 13.1 "XSAVE-Supported Features and State-Component Bitmaps";
    // APX's extended registers at 19 (Intel's APX architecture
    // specification); AMD APM vol. 3, appendix E, Fn0000_000D: LWP at 62.
    static const char *const kNames[] = {"x87",
                                         "SSE",
                                         "AVX",
                                         "MPX BNDREGS",
                                         "MPX BNDCSR",
                                         "AVX-512 opmask",
                                         "AVX-512 ZMM_Hi256",
                                         "AVX-512 Hi16_ZMM",
                                         "PT",
                                         "PKRU",
                                         "PASID",
                                         "CET_U",
                                         "CET_S",
                                         "HDC",
                                         "UINTR",
                                         "LBR",
                                         "HWP",
                                         "AMX TILECFG",
                                         "AMX TILEDATA",
                                         "APX"};
    if (index < sizeof kNames / sizeof *kNames) return kNames[index];
    if (index == 62) return "LWP";
    return "component " + std::to_string(index);
}

std::optional<Xsave> decode_xsave(const CpuidView &cpu, const Identity &id) {
    if (!answers(cpu, 0xD) || !defines_leaf1_ecx(id.vendor, cpu.query(1, 0).eax) ||
        !bit(cpu.query(1, 0).ecx, kXsaveBit))
        return std::nullopt;
    const Registers main = cpu.query(0xD, 0);
    const Registers extra = cpu.query(0xD, 1);
    Xsave x;
    x.user_components = uint64_t(main.edx) << 32 | main.eax;
    x.supervisor_components = uint64_t(extra.edx) << 32 | extra.ecx;
    x.max_bytes = main.ecx;
    x.enabled_bytes = main.ebx;
    if (bit(extra.eax, kXsavecBit) || bit(extra.eax, kXsavesBit)) x.compacted_enabled_bytes = extra.ebx;
    const uint64_t all = x.user_components | x.supervisor_components;
    for (unsigned n = 0; n < 64; ++n) {
        if (!(all >> n & 1)) continue;
        XsaveComponent c;
        c.index = n;
        c.name = xsave_component_name(n);
        c.supervisor = (x.supervisor_components >> n & 1) != 0;
        if (n >= kLegacyRegion) {
            const Registers r = cpu.query(0xD, n);
            c.size_bytes = r.eax;
            if (!c.supervisor) c.offset = r.ebx;  // EBX is 0 for supervisor components
            c.aligned_64 = bit(r.ecx, 1);
            c.xfd = bit(r.ecx, 2);
        }
        x.components.push_back(c);
    }
    return x;
}

}  // namespace cpuprobe::decode
