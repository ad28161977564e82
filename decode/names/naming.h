// Naming a decoded processor: what the name tables (names/processor_name.h)
// are asked about each kind of core, from its identity and the caches
// decoding found, and the names CpuInfo gets from the answers.
#pragma once

#include <optional>
#include <vector>

#include "decode/identity/identity.h"
#include "decode/names/processor_name.h"
#include "model/cpu_info.h"

namespace cpuprobe::decode {

// The query for the kind of core `id` is. `info` gives the package's brand,
// L3 and core count, and must outlive the query, as must `id`; `core_caches`
// are the caches that kind of core uses. The core's type (leaf 0x1A, AMD's
// 0x80000026) is asked about only when `by_core_type`: parts whose kinds of
// core decoding told apart. Empty when the processor has no leaf 1.
std::optional<NameQuery> name_query(const Identity &id, const CpuInfo &info, const std::vector<Cache> &core_caches,
                                    bool by_core_type);

// Sets info.uarch, info.codename and each core type's uarch, once caches,
// counts and core types are decoded. `first` is the identity of the first
// logical processor; `type_firsts` that of the first logical processor of
// each entry of info.core_types, in order. See docs/names.md.
void assign_names(const Identity &first, const std::vector<const Identity *> &type_firsts, CpuInfo &info);

}  // namespace cpuprobe::decode
