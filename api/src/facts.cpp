// The facts of a decoded machine, one accessor each. Each checks its
// arguments and reads what decoding already worked out: nothing is decoded
// here, and nothing changes the machine.
#include <optional>
#include <string>

#include "api/src/handles.h"
#include "api/src/status.h"

namespace {

using cpuprobe::CpuInfo;

// A string the registers may not tell.
cpuprobe_status text_or_unknown(const std::optional<std::string> &value, const char **out) {
    // On UNKNOWN, *out keeps its prior value. On OK, the pointer borrows the optional's storage,
    // so it lives only as long as the machine that holds the string.
    if (!value) return CPUPROBE_UNKNOWN;
    *out = value->c_str();
    return CPUPROBE_OK;
}

// The count counterpart of text_or_unknown: an empty optional leaves *out as it was and reports
// UNKNOWN.
cpuprobe_status count_or_unknown(const std::optional<unsigned> &value, unsigned *out) {
    if (!value) return CPUPROBE_UNKNOWN;
    *out = *value;
    return CPUPROBE_OK;
}

// The core type at `index`, or null when there is none.
const cpuprobe::CoreType *core_type(const cpuprobe_machine *machine, size_t index) {
    // This bounds check lets each core-type accessor treat an out-of-range index and a null
    // machine alike, as a null result that becomes E_ARGUMENT.
    if (!machine || index >= machine->info.core_types.size()) return nullptr;
    return &machine->info.core_types[index];
}

// The caches of the package or of one core type; null for a core type there is not.
const std::vector<cpuprobe::Cache> *caches_of(const cpuprobe_machine *machine, size_t core_type_index) {
    if (!machine) return nullptr;
    // CPUPROBE_PACKAGE is tested first and selects the package-wide list. Any other value is a
    // core-type index: with two core types, 1 gives the second type's caches, while 2 gives null.
    if (core_type_index == CPUPROBE_PACKAGE) return &machine->info.caches;
    const cpuprobe::CoreType *type = core_type(machine, core_type_index);
    return type ? &type->caches : nullptr;
}

// The C structs use -1 for an unknown count, so a known 8 gives 8 and an empty optional gives -1.
// On the C++ side, detail::count turns any negative back into an empty optional.
int32_t or_minus_one(const std::optional<unsigned> &value) { return value ? static_cast<int32_t>(*value) : -1; }

// The processor at `index` of the per-processor map, or null when there is none.
const cpuprobe::ProcessorPlace *place_at(const cpuprobe_machine *machine, size_t index) {
    // The same bounds rule as core_type, applied to the per-processor list that
    // cpuprobe_machine_place_count reports.
    if (!machine || index >= machine->info.processors.size()) return nullptr;
    return &machine->info.processors[index];
}

}  // namespace

extern "C" {

// The name is held on the machine itself, not in the decoded info, and is always present, so this
// accessor never reports UNKNOWN.
cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_name(const cpuprobe_machine *machine, const char **name) {
    if (!machine || !name) return CPUPROBE_E_ARGUMENT;
    *name = machine->name.c_str();
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_vendor(const cpuprobe_machine *machine, const char **vendor) {
    if (!machine || !vendor) return CPUPROBE_E_ARGUMENT;
    *vendor = machine->info.vendor.c_str();
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_vendor_id(const cpuprobe_machine *machine,
                                                                const char **vendor_id) {
    if (!machine || !vendor_id) return CPUPROBE_E_ARGUMENT;
    *vendor_id = machine->info.vendor_id.c_str();
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_brand(const cpuprobe_machine *machine, const char **brand) {
    if (!machine || !brand) return CPUPROBE_E_ARGUMENT;
    *brand = machine->info.brand.c_str();
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_uarch(const cpuprobe_machine *machine, const char **uarch) {
    if (!machine || !uarch) return CPUPROBE_E_ARGUMENT;
    return text_or_unknown(machine->info.uarch, uarch);
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_codename(const cpuprobe_machine *machine, const char **codename) {
    if (!machine || !codename) return CPUPROBE_E_ARGUMENT;
    return text_or_unknown(machine->info.codename, codename);
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_signature(const cpuprobe_machine *machine, unsigned *family,
                                                                unsigned *model, unsigned *stepping) {
    if (!machine) return CPUPROBE_E_ARGUMENT;
    const CpuInfo &info = machine->info;
    // All three parts must be known; a partly known signature reports UNKNOWN and writes none of
    // them. Each out pointer may be null.
    if (!info.family || !info.model || !info.stepping) return CPUPROBE_UNKNOWN;
    if (family) *family = *info.family;
    if (model) *model = *info.model;
    if (stepping) *stepping = *info.stepping;
    return CPUPROBE_OK;
}

// This call never reports UNKNOWN: both limits are plain values. Either out pointer may be null.
cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_max_leaves(const cpuprobe_machine *machine, uint32_t *basic,
                                                                 uint32_t *extended) {
    if (!machine) return CPUPROBE_E_ARGUMENT;
    if (basic) *basic = machine->info.max_leaf;
    if (extended) *extended = machine->info.max_extended_leaf;
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_hypervisor(const cpuprobe_machine *machine, int *present,
                                                                 const char **name) {
    if (!machine) return CPUPROBE_E_ARGUMENT;
    if (present) *present = machine->info.hypervisor_present ? 1 : 0;
    // When no hypervisor name is known, the name is null while the status stays OK; the C++
    // hypervisor() turns that null into an empty optional. Presence and name are reported
    // independently.
    if (name) *name = machine->info.hypervisor ? machine->info.hypervisor->c_str() : nullptr;
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_count(const cpuprobe_machine *machine, cpuprobe_count which,
                                                            unsigned *value) {
    if (!machine || !value) return CPUPROBE_E_ARGUMENT;
    const CpuInfo &info = machine->info;
    // This switch is on the integer value, so any value outside the five cases falls through to
    // the E_ARGUMENT below.
    switch (cpuprobe::api::as_int(which)) {
        case CPUPROBE_PACKAGES: return count_or_unknown(info.packages, value);
        case CPUPROBE_CORES: return count_or_unknown(info.cores, value);
        case CPUPROBE_LOGICAL_PROCESSORS: return count_or_unknown(info.logical_processors, value);
        // The read and unread tallies are always known, unlike the three decoded counts above
        // them, which may report UNKNOWN.
        case CPUPROBE_PROCESSORS_READ: *value = info.processors_read; return CPUPROBE_OK;
        case CPUPROBE_PROCESSORS_UNREAD:
            *value = static_cast<unsigned>(info.unread_processors.size());
            return CPUPROBE_OK;
    }
    return CPUPROBE_E_ARGUMENT;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_basis(const cpuprobe_machine *machine, cpuprobe_basis *basis) {
    if (!machine || !basis) return CPUPROBE_E_ARGUMENT;
    if (!machine->info.topology_basis) return CPUPROBE_UNKNOWN;
    // Each TopologyBasis maps one-to-one onto the C enum.
    switch (*machine->info.topology_basis) {
        case cpuprobe::TopologyBasis::os: *basis = CPUPROBE_BASIS_OS; break;
        case cpuprobe::TopologyBasis::apic_ids: *basis = CPUPROBE_BASIS_APIC_IDS; break;
        case cpuprobe::TopologyBasis::declared: *basis = CPUPROBE_BASIS_DECLARED; break;
        case cpuprobe::TopologyBasis::maximum: *basis = CPUPROBE_BASIS_MAXIMUM; break;
    }
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_core_type_count(const cpuprobe_machine *machine, size_t *count) {
    if (!machine || !count) return CPUPROBE_E_ARGUMENT;
    *count = machine->info.core_types.size();
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_core_type_name(const cpuprobe_machine *machine, size_t index,
                                                             const char **name) {
    const cpuprobe::CoreType *type = core_type(machine, index);
    // A null machine, an out-of-range index and a null out pointer all give E_ARGUMENT.
    if (!type || !name) return CPUPROBE_E_ARGUMENT;
    *name = type->type.c_str();
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_core_type_uarch(const cpuprobe_machine *machine, size_t index,
                                                              const char **uarch) {
    const cpuprobe::CoreType *type = core_type(machine, index);
    if (!type || !uarch) return CPUPROBE_E_ARGUMENT;
    return text_or_unknown(type->uarch, uarch);
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_core_type_count(const cpuprobe_machine *machine, size_t index,
                                                              cpuprobe_count which, unsigned *value) {
    const cpuprobe::CoreType *type = core_type(machine, index);
    if (!type || !value) return CPUPROBE_E_ARGUMENT;
    // Only cores and logical processors exist per core type. CPUPROBE_PACKAGES or the read and
    // unread tallies give E_ARGUMENT here, although cpuprobe_machine_count accepts them.
    const int count = cpuprobe::api::as_int(which);
    if (count == CPUPROBE_CORES) return count_or_unknown(type->cores, value);
    if (count == CPUPROBE_LOGICAL_PROCESSORS) return count_or_unknown(type->logical_processors, value);
    return CPUPROBE_E_ARGUMENT;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_cache_count(const cpuprobe_machine *machine, size_t core_type,
                                                                  size_t *count) {
    // Even the count rejects an unknown core-type index, so callers must pass CPUPROBE_PACKAGE or
    // an index below cpuprobe_machine_core_type_count.
    const std::vector<cpuprobe::Cache> *caches = caches_of(machine, core_type);
    if (!caches || !count) return CPUPROBE_E_ARGUMENT;
    *count = caches->size();
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_cache(const cpuprobe_machine *machine, size_t core_type,
                                                            size_t index, cpuprobe_cache *cache) {
    const std::vector<cpuprobe::Cache> *caches = caches_of(machine, core_type);
    if (!caches || !cache || index >= caches->size()) return CPUPROBE_E_ARGUMENT;
    const cpuprobe::Cache &c = (*caches)[index];
    cache->level = c.level;
    // Data and instruction map to their own values; every other CacheType is reported as unified.
    cache->type = c.type == cpuprobe::CacheType::data          ? CPUPROBE_CACHE_DATA
                  : c.type == cpuprobe::CacheType::instruction ? CPUPROBE_CACHE_INSTRUCTION
                                                               : CPUPROBE_CACHE_UNIFIED;
    cache->size_bytes = c.size_bytes;
    // -1 means unknown, whereas a ways value of 0 means fully associative, so the two must stay
    // distinct.
    cache->ways = or_minus_one(c.ways);
    cache->line_bytes = or_minus_one(c.line_bytes);
    cache->shared_by = or_minus_one(c.shared_by);
    cache->instances = or_minus_one(c.instances);
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_tsc_nominal(const cpuprobe_machine *machine, double *mhz,
                                                                  const char **source) {
    if (!machine) return CPUPROBE_E_ARGUMENT;
    const CpuInfo &info = machine->info;
    if (!info.tsc_nominal_mhz) return CPUPROBE_UNKNOWN;
    if (mhz) *mhz = *info.tsc_nominal_mhz;
    // When the rate is known but its source is not, the source is an empty string rather than
    // null. The C++ tsc_nominal_source therefore gives "" in that case, not an empty optional.
    if (source) *source = info.tsc_nominal_source ? info.tsc_nominal_source->c_str() : "";
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_declared_mhz(const cpuprobe_machine *machine,
                                                                   cpuprobe_declared_clock which, unsigned *mhz) {
    if (!machine || !mhz) return CPUPROBE_E_ARGUMENT;
    const CpuInfo &info = machine->info;
    // This is the same integer switch as in cpuprobe_machine_count: an unlisted clock falls
    // through to E_ARGUMENT.
    switch (cpuprobe::api::as_int(which)) {
        case CPUPROBE_BASE_MHZ: return count_or_unknown(info.base_mhz, mhz);
        case CPUPROBE_MAX_MHZ: return count_or_unknown(info.max_mhz, mhz);
        case CPUPROBE_BUS_MHZ: return count_or_unknown(info.bus_mhz, mhz);
    }
    return CPUPROBE_E_ARGUMENT;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_invariant_tsc(const cpuprobe_machine *machine, int *invariant) {
    if (!machine || !invariant) return CPUPROBE_E_ARGUMENT;
    *invariant = machine->info.invariant_tsc ? 1 : 0;
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_problem_count(const cpuprobe_machine *machine, size_t *count) {
    if (!machine || !count) return CPUPROBE_E_ARGUMENT;
    *count = machine->problems.size() + machine->info.warnings.size();
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_problem(const cpuprobe_machine *machine, size_t index,
                                                              cpuprobe_problem *problem) {
    if (!machine || !problem) return CPUPROBE_E_ARGUMENT;
    const auto &read = machine->problems;
    const auto &decoded = machine->info.warnings;  // the decoder's, after the reader's
    if (index < read.size()) {
        *problem = {read[index].file.c_str(), read[index].line, read[index].message.c_str(), 0};
        return CPUPROBE_OK;
    }
    // The subtraction cannot wrap, because index is at least read.size() by this point.
    if (index - read.size() >= decoded.size()) return CPUPROBE_E_ARGUMENT;
    *problem = {"", 0, decoded[index - read.size()].c_str(), 1};
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_place_count(const cpuprobe_machine *machine, size_t *count) {
    if (!machine || !count) return CPUPROBE_E_ARGUMENT;
    *count = machine->info.processors.size();
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_place(const cpuprobe_machine *machine, size_t index,
                                                            cpuprobe_place *place) {
    const cpuprobe::ProcessorPlace *p = place_at(machine, index);
    if (!p || !place) return CPUPROBE_E_ARGUMENT;
    place->number = p->number;
    place->read = p->read ? 1 : 0;
    // The APIC ID is widened to int64_t so that every uint32_t value fits and -1 can still mark it
    // unknown.
    place->apic_id = p->apic_id ? static_cast<int64_t>(*p->apic_id) : -1;
    place->package = or_minus_one(p->package);
    place->core = or_minus_one(p->core);
    place->die = or_minus_one(p->die);
    // A null core_type means unknown; the C++ places() copies it only when it is non-null.
    place->core_type = p->core_type ? p->core_type->c_str() : nullptr;
    // cache_count gives the range of indexes that cpuprobe_place_cache accepts for this processor.
    place->cache_count = p->caches.size();
    return CPUPROBE_OK;
}

cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_place_cache(const cpuprobe_machine *machine, size_t place, size_t index,
                                                          cpuprobe_cache_use *use) {
    const cpuprobe::ProcessorPlace *p = place_at(machine, place);
    // The processor index is checked as in cpuprobe_machine_place, and the cache index is checked
    // against that processor's own list.
    if (!p || !use || index >= p->caches.size()) return CPUPROBE_E_ARGUMENT;
    use->cache = p->caches[index].cache;
    use->copy = or_minus_one(p->caches[index].copy);
    return CPUPROBE_OK;
}

}  // extern "C"
