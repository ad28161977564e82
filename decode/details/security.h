// Virtualization and memory protection limits: AMD's SVM (0x8000000A) and
// memory encryption (0x8000001F), APM vol. 3, appendix E, Fn8000_000A and
// Fn8000_001F; Intel's SGX (leaf 0x12), TME (leaf 7.0 ECX bit 13 and
// PCONFIG's leaf 0x1B) and Key Locker (leaf 0x19), SDM vol. 2A, CPUID
// leaves 12H, 1BH and 19H, and Intel's Key Locker specification.
#pragma once

#include <optional>

#include "decode/identity/identity.h"
#include "model/cpu_details.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

// Where 0x80000001 ECX bit 2 (SVM) is set.
std::optional<Svm> decode_svm(const CpuidView &cpu, const Identity &id);
// Where 0x8000001F EAX bit 0 (SME) or 1 (SEV) is set.
std::optional<MemoryEncryption> decode_sev(const CpuidView &cpu, const Identity &id);
// Where leaf 7.0 EBX bit 2 (SGX) is set.
std::optional<Sgx> decode_sgx(const CpuidView &cpu, const Identity &id);
// Where leaf 7.0 ECX bit 13 (TME) is set.
std::optional<Tme> decode_tme(const CpuidView &cpu, const Identity &id);
// Where leaf 7.0 ECX bit 23 (KL) is set.
std::optional<KeyLocker> decode_key_locker(const CpuidView &cpu, const Identity &id);

}  // namespace cpuprobe::decode
