/*
 * Decodes five optional blocks: AMD's SVM revision and ASID count, AMD's memory encryption limits,
 * Intel's SGX with its EPC sections, Intel's TME with PCONFIG targets, and Intel's Key Locker
 * flags. Each is gated on the vendor's leaf family and a feature bit before its leaf is read.
 * leaf7 yields all-zero registers when leaf 7 is not answered, so the Intel feature checks then
 * fail. EPC sections and PCONFIG targets are walked subleaf by subleaf, below kMaxSubleaves.
 */
#include "decode/details/security.h"

#include "decode/details/leaf_access.h"
#include "model/bits.h"
#include "model/leaf_walk.h"

namespace cpuprobe::decode {
namespace {

constexpr unsigned kSvmBit = 2;         // 0x80000001 ECX
constexpr unsigned kSmeBit = 0;         // 0x8000001F EAX
constexpr unsigned kSevBit = 1;         // 0x8000001F EAX
constexpr unsigned kSgxBit = 2;         // leaf 7.0 EBX
constexpr unsigned kTmeBit = 13;        // leaf 7.0 ECX
constexpr unsigned kKeyLockerBit = 23;  // leaf 7.0 ECX
constexpr unsigned kPconfigBit = 18;    // leaf 7.0 EDX
constexpr unsigned kEpcSection = 1;     // leaf 0x12 subleaf n >= 2, EAX[3:0]: a valid EPC section
constexpr uint32_t kFirstEpcSubleaf = 2;
constexpr unsigned kMktmeTarget = 1;  // leaf 0x1B EAX[11:0]: PCONFIG target 1 is MKTME

Registers leaf7(const CpuidView &cpu) { return answers(cpu, 7) ? cpu.query(7, 0) : Registers{}; }

// A base or size split over two registers: bits 31:12 in `low`'s [31:12],
// bits 51:32 in `high`'s [19:0].
uint64_t epc_bytes(uint32_t low, uint32_t high) {
    // Example: low 0x00401000 and high 0x1 give 0x1_0000_0000 | 0x401000 = 0x100401000.
    return uint64_t(bits(high, 19, 0)) << 32 | uint64_t(bits(low, 31, 12)) << 12;
}

}  // namespace

std::optional<Svm> decode_svm(const CpuidView &cpu, const Identity &id) {
    if (!amd_extended_leaves(id.vendor) || !answers(cpu, 0x8000000Au)) return std::nullopt;
    // Leaf 0x8000000A is read only when the SVM bit in 0x80000001 ECX is also set.
    if (!answers(cpu, 0x80000001u) || !bit(cpu.query(0x80000001u, 0).ecx, kSvmBit)) return std::nullopt;
    const Registers r = cpu.query(0x8000000Au, 0);
    Svm s;
    s.revision = bits(r.eax, 7, 0);  // SvmRev
    s.asids = r.ebx;                 // NASID
    return s;
}

std::optional<MemoryEncryption> decode_sev(const CpuidView &cpu, const Identity &id) {
    if (!amd_extended_leaves(id.vendor) || !answers(cpu, 0x8000001Fu)) return std::nullopt;
    const Registers r = cpu.query(0x8000001Fu, 0);
    // Either encryption bit is enough to report the limits.
    if (!bit(r.eax, kSmeBit) && !bit(r.eax, kSevBit)) return std::nullopt;
    MemoryEncryption m;
    m.c_bit = bits(r.ebx, 5, 0);                   // CBit
    m.physical_bits_reduced = bits(r.ebx, 11, 6);  // PhysAddrReduction
    m.vmpls = bits(r.ebx, 15, 12);                 // NumVMPL
    m.encrypted_guests = r.ecx;                    // NumEncryptedGuests
    m.min_sev_asid = r.edx;                        // MinSevNoEsAsid
    return m;
}

std::optional<Sgx> decode_sgx(const CpuidView &cpu, const Identity &id) {
    if (!intel_basic_leaves(id.vendor) || !bit(leaf7(cpu).ebx, kSgxBit) || !answers(cpu, 0x12)) return std::nullopt;
    const Registers r = cpu.query(0x12, 0);
    Sgx s;
    s.sgx1 = bit(r.eax, 0);
    s.sgx2 = bit(r.eax, 1);
    s.miscselect = r.ebx;
    s.max_enclave_bits_32 = bits(r.edx, 7, 0);
    s.max_enclave_bits_64 = bits(r.edx, 15, 8);
    // Subleaves 0 and 1 describe capabilities; sections start at 2, and the walk stops at the
    // first subleaf whose type is not a section.
    for (uint32_t sub = kFirstEpcSubleaf; sub < kMaxSubleaves; ++sub) {
        const Registers e = cpu.query(0x12, sub);
        if (bits(e.eax, 3, 0) != kEpcSection) break;  // 0 ends the list; others are not defined
        EpcSection section;
        section.base = epc_bytes(e.eax, e.ebx);
        section.size = epc_bytes(e.ecx, e.edx);
        // epc_bytes keeps only bits 31:12 of ECX, so the low nibble is free to carry the
        // properties.
        section.properties = bits(e.ecx, 3, 0);
        s.epc_sections.push_back(section);
    }
    return s;
}

std::optional<Tme> decode_tme(const CpuidView &cpu, const Identity &id) {
    const Registers l7 = leaf7(cpu);
    if (!intel_basic_leaves(id.vendor) || !bit(l7.ecx, kTmeBit)) return std::nullopt;
    // Returned even without PCONFIG, then with no targets.
    Tme t;
    if (bit(l7.edx, kPconfigBit) && answers(cpu, 0x1B)) {
        for (uint32_t sub = 0; sub < kMaxSubleaves; ++sub) {
            const Registers p = cpu.query(0x1B, sub);
            // EAX[11:0]: 0 ends the list, 1 says EBX, ECX and EDX name targets.
            if (bits(p.eax, 11, 0) != 1) break;
            for (uint32_t target : {p.ebx, p.ecx, p.edx}) {
                if (target == 0) continue;
                // Zero entries are skipped; target 1 is named MKTME, any other is given by number,
                // as in "target 3".
                t.pconfig_targets.push_back(target == kMktmeTarget ? "MKTME" : "target " + std::to_string(target));
            }
        }
    }
    return t;
}

std::optional<KeyLocker> decode_key_locker(const CpuidView &cpu, const Identity &id) {
    // Leaf 0x19 is read only when both the KL bit and the leaf itself are present.
    if (!intel_basic_leaves(id.vendor) || !bit(leaf7(cpu).ecx, kKeyLockerBit) || !answers(cpu, 0x19)) {
        return std::nullopt;
    }
    const Registers r = cpu.query(0x19, 0);
    KeyLocker k;
    k.cpl0_only = bit(r.eax, 0);
    k.no_encrypt = bit(r.eax, 1);
    k.no_decrypt = bit(r.eax, 2);
    k.aes_kl = bit(r.ebx, 0);
    k.wide = bit(r.ebx, 2);
    k.key_backup = bit(r.ebx, 4);
    k.no_backup = bit(r.ecx, 0);
    k.random_key = bit(r.ecx, 1);
    return k;
}

}  // namespace cpuprobe::decode
