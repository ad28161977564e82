/*
 * Serializes a CpuDetails as a run of JSON members, each led by a comma, to be appended inside an
 * object that already holds keys. Object accumulates key/value pairs and closes the brace. list
 * joins a vector through a formatter, and object_or_null writes null for an empty optional or the
 * formatter's text otherwise. Each detail section has its own formatter, named or inline.
 * details_json calls them in a fixed order, so the order of keys in the output is the order of the
 * appends there.
 */
#include "report/json_details.h"

#include <optional>
#include <vector>

#include "report/json_values.h"
#include "report/report.h"

namespace cpuprobe::report {
namespace {

// A JSON object written key by key.
class Object {
public:
    // The first key opens the brace and each later key is preceded by a comma. The name is
    // escaped, but `json` is inserted unchanged, so it must already be JSON text.
    Object &key(const char *name, const std::string &json) {
        text_ += (text_.empty() ? "{" : ", ") + json_string(name) + ": " + json;
        return *this;
    }
    // An object that was never given a key gives {}, because no brace was opened for it.
    std::string done() const { return text_.empty() ? "{}" : text_ + "}"; }

private:
    // Holds the object without its closing brace until done() adds it.
    std::string text_;
};

std::string number(uint64_t value) { return std::to_string(value); }
std::string boolean(bool value) { return value ? "true" : "false"; }

// Formats each element with `each`, which must return JSON text; an empty vector gives [].
template <typename T, typename Each>
std::string list(const std::vector<T> &items, Each each) {
    std::string out = "[";
    // The separator precedes every element but the first, so no trailing comma appears.
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + each(items[i]);
    return out + "]";
}
// json_string is the formatter here, so each element comes out quoted and escaped.
std::string strings(const std::vector<std::string> &items) { return list(items, json_string); }
std::string numbers(const std::vector<unsigned> &items) {
    return list(items, [](unsigned n) { return std::to_string(n); });
}

template <typename T, typename Each>
std::string object_or_null(const std::optional<T> &value, Each each) {
    // An empty optional gives the bare literal null; otherwise the result is whatever `each`
    // returns, usually an Object.
    return value ? each(*value) : "null";
}

// Bit n of a component bitmap, as a list of n.
std::string component_list(uint64_t bitmap) {
    std::vector<unsigned> indices;
    // Tests all 64 bit positions from low to high, so the indices come out ascending: 0x7 gives
    // [0, 1, 2] and 0 gives [].
    for (unsigned n = 0; n < 64; ++n) {
        if (bitmap >> n & 1) indices.push_back(n);
    }
    return numbers(indices);
}

// guest_physical_bits may be absent and then prints null, while the other two fields are always
// numbers.
std::string address_sizes(const AddressSizes &a) {
    return Object()
        .key("physical_bits", number(a.physical_bits))
        .key("linear_bits", number(a.linear_bits))
        .key("guest_physical_bits", number_or_null(a.guest_physical_bits))
        .done();
}

// ways and shared_by may be unknown and then print null; page_sizes is always a list of strings,
// even with a single size.
std::string tlb(const Tlb &t) {
    return Object()
        .key("level", number(t.level))
        .key("type", json_string(t.type))
        .key("page_sizes", strings(t.page_sizes))
        .key("entries", number(t.entries))
        .key("ways", number_or_null(t.ways))
        .key("shared_by", number_or_null(t.shared_by))
        .key("source", json_string(t.source))
        .done();
}

std::string xsave(const Xsave &x) {
    // Size and offset may be absent and then print null, while the flags are always true or false.
    const auto component = [](const XsaveComponent &c) {
        return Object()
            .key("index", number(c.index))
            .key("name", json_string(c.name))
            .key("supervisor", boolean(c.supervisor))
            .key("size_bytes", number_or_null(c.size_bytes))
            .key("offset", number_or_null(c.offset))
            .key("aligned_64", boolean(c.aligned_64))
            .key("xfd", boolean(c.xfd))
            .done();
    };
    // The two bitmaps become index lists through component_list, while components holds one object
    // per component in vector order.
    return Object()
        .key("user_components", component_list(x.user_components))
        .key("supervisor_components", component_list(x.supervisor_components))
        .key("max_bytes", number(x.max_bytes))
        .key("enabled_bytes", number(x.enabled_bytes))
        .key("compacted_enabled_bytes", number_or_null(x.compacted_enabled_bytes))
        .key("components", list(x.components, component))
        .done();
}

std::string amx(const Amx &a) {
    // Every palette field is a plain number, none of them optional.
    const auto palette = [](const AmxPalette &p) {
        return Object()
            .key("palette", number(p.palette))
            .key("total_tile_bytes", number(p.total_tile_bytes))
            .key("bytes_per_tile", number(p.bytes_per_tile))
            .key("bytes_per_row", number(p.bytes_per_row))
            .key("tiles", number(p.tiles))
            .key("max_rows", number(p.max_rows))
            .done();
    };
    // The TMUL limits print null when absent, and palettes may be an empty list.
    return Object()
        .key("palettes", list(a.palettes, palette))
        .key("tmul_max_k", number_or_null(a.tmul_max_k))
        .key("tmul_max_n", number_or_null(a.tmul_max_n))
        .done();
}

// Every count but the event list is optional, so a processor that reports only some counters still
// yields every key, with the rest as null.
std::string pmu(const PerformanceMonitoring &p) {
    return Object()
        .key("version", number_or_null(p.version))
        .key("general_counters", number_or_null(p.general_counters))
        .key("general_counter_bits", number_or_null(p.general_counter_bits))
        .key("fixed_counters", number_or_null(p.fixed_counters))
        .key("fixed_counter_bits", number_or_null(p.fixed_counter_bits))
        .key("events", strings(p.events))
        .key("northbridge_counters", number_or_null(p.northbridge_counters))
        .key("lbr_stack_entries", number_or_null(p.lbr_stack_entries))
        .done();
}

std::string sgx(const Sgx &s) {
    // Base, size and properties of each section go out as unsigned decimals, not hex.
    const auto section = [](const EpcSection &e) {
        return Object()
            .key("base", number(e.base))
            .key("size", number(e.size))
            .key("properties", number(e.properties))
            .done();
    };
    return Object()
        .key("sgx1", boolean(s.sgx1))
        .key("sgx2", boolean(s.sgx2))
        .key("max_enclave_bits_32", number(s.max_enclave_bits_32))
        .key("max_enclave_bits_64", number(s.max_enclave_bits_64))
        .key("miscselect", number(s.miscselect))
        .key("epc_sections", list(s.epc_sections, section))
        .done();
}

// Eight flags, each written as true or false; none is optional.
std::string key_locker(const KeyLocker &k) {
    return Object()
        .key("aes_kl", boolean(k.aes_kl))
        .key("wide", boolean(k.wide))
        .key("key_backup", boolean(k.key_backup))
        .key("cpl0_only", boolean(k.cpl0_only))
        .key("no_encrypt", boolean(k.no_encrypt))
        .key("no_decrypt", boolean(k.no_decrypt))
        .key("no_backup", boolean(k.no_backup))
        .key("random_key", boolean(k.random_key))
        .done();
}

std::string rdt(const Rdt &r) {
    // Each of the three sub-formatters is reached only through object_or_null, so a section whose
    // optional is empty appears as null.
    const auto monitoring = [](const RdtL3Monitoring &m) {
        return Object()
            .key("max_rmid", number(m.max_rmid))
            .key("counter_bits", number(m.counter_bits))
            .key("bytes_per_count", number(m.bytes_per_count))
            .key("occupancy", boolean(m.occupancy))
            .key("total_bandwidth", boolean(m.total_bandwidth))
            .key("local_bandwidth", boolean(m.local_bandwidth))
            .done();
    };
    // Used for both the l3_allocation and the l2_allocation key, which share one shape.
    const auto cache = [](const RdtCacheAllocation &c) {
        return Object()
            .key("mask_bits", number(c.mask_bits))
            .key("classes", number(c.classes))
            .key("code_data_prioritization", boolean(c.code_data_prioritization))
            .key("noncontiguous_masks", boolean(c.noncontiguous_masks))
            .done();
    };
    // max_throttle and bandwidth_bits are optional numbers, while classes is always a number.
    const auto bandwidth = [](const RdtBandwidthAllocation &b) {
        return Object()
            .key("max_throttle", number_or_null(b.max_throttle))
            .key("bandwidth_bits", number_or_null(b.bandwidth_bits))
            .key("classes", number(b.classes))
            .key("linear", boolean(b.linear))
            .done();
    };
    // The top-level max_rmid is written apart from l3_monitoring's own max_rmid and can be null
    // independently of it.
    return Object()
        .key("max_rmid", number_or_null(r.max_rmid))
        .key("l3_monitoring", object_or_null(r.l3_monitoring, monitoring))
        .key("l3_allocation", object_or_null(r.l3_allocation, cache))
        .key("l2_allocation", object_or_null(r.l2_allocation, cache))
        .key("bandwidth_allocation", object_or_null(r.bandwidth_allocation, bandwidth))
        .done();
}

}  // namespace

// Starts empty and puts a comma before every key, so the result is valid only when appended after
// an existing key of an open object. The caller closes the brace.
std::string details_json(const CpuDetails &d) {
    std::string j;
    j += ", \"address_sizes\": " + object_or_null(d.address_sizes, address_sizes);
    // tlbs is never null: no TLBs gives an empty list.
    j += ", \"tlbs\": " + list(d.tlbs, tlb);
    j += ", \"xsave\": " + object_or_null(d.xsave, xsave);
    // avx512 counts as present when its width list is non-empty, not through an optional; an empty
    // list writes null instead of an object.
    j += ", \"avx512\": " + (d.vector_units.avx512_vector_bits.empty()
                                 ? std::string("null")
                                 : Object().key("vector_bits", numbers(d.vector_units.avx512_vector_bits)).done());
    // avx10 depends on the version optional, and its vector_bits list is written even when empty:
    // version 1 with no widths gives {"version": 1, "vector_bits": []}.
    j += ", \"avx10\": " + (d.vector_units.avx10_version
                                ? Object()
                                      .key("version", number(*d.vector_units.avx10_version))
                                      .key("vector_bits", numbers(d.vector_units.avx10_vector_bits))
                                      .done()
                                : std::string("null"));
    j += ", \"amx\": " + object_or_null(d.amx, amx);
    j += ", \"pmu\": " + object_or_null(d.pmu, pmu);
    // Sections with few keys use inline formatters, which follow the same null-or-object rule as
    // the named ones.
    j += ", \"svm\": " + object_or_null(d.svm, [](const Svm &s) {
             return Object().key("revision", number(s.revision)).key("asids", number(s.asids)).done();
         });
    j += ", \"sev\": " + object_or_null(d.sev, [](const MemoryEncryption &m) {
             return Object()
                 .key("c_bit", number(m.c_bit))
                 .key("physical_bits_reduced", number(m.physical_bits_reduced))
                 .key("vmpls", number(m.vmpls))
                 .key("encrypted_guests", number(m.encrypted_guests))
                 .key("min_sev_asid", number(m.min_sev_asid))
                 .done();
         });
    j += ", \"sgx\": " + object_or_null(d.sgx, sgx);
    j += ", \"tme\": " + object_or_null(d.tme, [](const Tme &t) {
             return Object().key("pconfig_targets", strings(t.pconfig_targets)).done();
         });
    j += ", \"key_locker\": " + object_or_null(d.key_locker, key_locker);
    j += ", \"rdt\": " + object_or_null(d.rdt, rdt);
    j += ", \"processor_trace\": " + object_or_null(d.processor_trace, [](const ProcessorTrace &t) {
             return Object()
                 .key("capabilities", strings(t.capabilities))
                 .key("address_ranges", number(t.address_ranges))
                 .key("mtc_periods", number(t.mtc_periods))
                 .key("cycle_thresholds", number(t.cycle_thresholds))
                 .key("psb_frequencies", number(t.psb_frequencies))
                 .done();
         });
    j += ", \"monitor\": " + object_or_null(d.monitor, [](const MonitorMwait &m) {
             return Object()
                 .key("min_line_bytes", number(m.min_line_bytes))
                 .key("max_line_bytes", number(m.max_line_bytes))
                 .key("extensions", boolean(m.extensions))
                 .key("interrupt_break", boolean(m.interrupt_break))
                 .key("c_substates", numbers(m.c_substates))
                 .done();
         });
    // The three counts may be absent, each printing null, while features is always a list.
    j += ", \"power\": " + object_or_null(d.power, [](const PowerManagement &p) {
             return Object()
                 .key("features", strings(p.features))
                 .key("thermal_thresholds", number_or_null(p.thermal_thresholds))
                 .key("feedback_classes", number_or_null(p.feedback_classes))
                 .key("feedback_pages", number_or_null(p.feedback_pages))
                 .done();
         });
    // No closing brace is added: the enclosing object belongs to the caller.
    return j;
}

}  // namespace cpuprobe::report
