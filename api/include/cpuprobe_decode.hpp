// cpuprobe_decode for C++: the C interface of cpuprobe_decode.h with
// owning handles, std::string, std::optional and exceptions.
//
// Header-only on purpose: everything here compiles into the host, and only
// the C interface crosses into the library. So the library's C++ runtime
// and the host's never meet (a DLL built with MinGW serves a program built
// with MSVC, a library built with one standard library serves a program
// built with another), and the library's ABI stays the C one.
//
// A failure throws cpuprobe::Error with the library's status and message;
// a fact the registers do not tell is an empty optional. Objects are cheap
// to copy (they share the machine underneath) and, like the C objects, may
// be read from several threads at once.
#ifndef CPUPROBE_DECODE_HPP
#define CPUPROBE_DECODE_HPP

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cpuprobe_decode.h"

namespace cpuprobe {
// Versioned, so that a later face can live beside this one.
inline namespace v1 {

class Error : public std::runtime_error {
public:
    Error(cpuprobe_status status, const std::string &what, const std::string &reason = {}, unsigned line = 0,
          const std::string &file = {})
        : std::runtime_error(what),
          status_(status),
          reason_(reason.empty() ? what : reason),
          line_(line),
          file_(file) {}
    cpuprobe_status status() const noexcept { return status_; }
    // The parts of what(): the reason alone, and the dump's line and file it is about.
    const std::string &reason() const noexcept { return reason_; }
    unsigned line() const noexcept { return line_; }
    const std::string &file() const noexcept { return file_; }

private:
    cpuprobe_status status_;
    std::string reason_;
    unsigned line_;
    std::string file_;
};

namespace detail {

// Throws for an error; returns whether the value is known.
inline bool known(cpuprobe_status status, const cpuprobe_message *message = nullptr) {
    if (status >= 0) return status == CPUPROBE_OK;
    if (message && message->text[0]) throw Error(status, message->text, message->reason, message->line, message->file);
    throw Error(status, cpuprobe_status_text(status));
}

inline std::optional<unsigned> count(int32_t value) {
    return value < 0 ? std::nullopt : std::optional<unsigned>(static_cast<unsigned>(value));
}

// A string the library handed out, released with cpuprobe_free().
inline std::string take(char *text) {
    const std::unique_ptr<char, void (*)(char *)> owned(text, cpuprobe_free);
    return text ? std::string(text) : std::string();
}

}  // namespace detail

struct Signature {
    unsigned family = 0, model = 0, stepping = 0;
};

struct Cache {
    unsigned level = 0;
    cpuprobe_cache_type type = CPUPROBE_CACHE_UNIFIED;
    std::uint64_t size_bytes = 0;
    std::optional<unsigned> ways;  // 0: fully associative
    std::optional<unsigned> line_bytes, shared_by, instances;
};

struct CoreType {
    std::string name;
    std::optional<std::string> uarch;
    std::optional<unsigned> cores, logical_processors;  // in one package
    std::vector<Cache> caches;
};

// One logical processor: where it sits, and (cache index, copy) for each
// cache it uses, the index into caches(); empty where the source cannot tell.
struct Place {
    std::uint32_t number = 0;
    bool read = true;
    std::optional<std::uint32_t> apic_id;
    std::optional<unsigned> package, die, core;
    std::optional<std::string> core_type;
    std::vector<std::pair<std::size_t, std::optional<unsigned>>> caches;
};

struct LeafField {
    std::uint32_t leaf = 0, subleaf = 0;
    std::string reg;  // "eax", "ebx", "ecx", "edx"
    unsigned high = 31, low = 0;
    std::uint32_t value = 0;
    std::string name, meaning, source;
    bool reserved = false;
};

struct Problem {
    std::string file;   // in a folder dump, the file it is in ("pu3"); "" otherwise
    unsigned line = 0;  // 0: not on one line
    std::string reason;
    bool decoding = false;  // decoding's, about the answers; else reading's, about the text
};

// A measurement of the TSC's rate, as the live report shows it.
class Clock {
public:
    // One second of the calling thread (cpuprobe_measure_clock()).
    static Clock measure(const char *probe_library = nullptr) {
        cpuprobe_clock *clock = nullptr;
        cpuprobe_message message;
        detail::known(cpuprobe_measure_clock(probe_library, &clock, &message), &message);
        return Clock(clock);
    }

    // The bracketed estimate in MHz, and its bound in ppm.
    std::optional<double> tsc_mhz() const {
        double mhz = 0;
        if (!detail::known(cpuprobe_clock_tsc_mhz(clock_.get(), &mhz, nullptr))) return std::nullopt;
        return mhz;
    }
    std::optional<double> bound_ppm() const {
        double ppm = 0;
        if (!detail::known(cpuprobe_clock_tsc_mhz(clock_.get(), nullptr, &ppm))) return std::nullopt;
        return ppm;
    }
    std::optional<double> proc_speed_calc_mhz() const {
        double mhz = 0;
        if (!detail::known(cpuprobe_clock_proc_speed_calc(clock_.get(), &mhz))) return std::nullopt;
        return mhz;
    }
    std::optional<std::string> reference() const {
        const char *name = nullptr;
        if (!detail::known(cpuprobe_clock_reference(clock_.get(), &name))) return std::nullopt;
        return std::string(name);
    }
    std::optional<double> kernel_mhz() const {
        double mhz = 0;
        if (!detail::known(cpuprobe_clock_kernel_mhz(clock_.get(), &mhz, nullptr))) return std::nullopt;
        return mhz;
    }

    explicit Clock(cpuprobe_clock *owned) : clock_(owned, cpuprobe_clock_free) {}
    const cpuprobe_clock *get() const noexcept { return clock_.get(); }

private:
    std::shared_ptr<cpuprobe_clock> clock_;
};

// One machine: its answers, what reading it found wrong, and its facts.
class Machine {
public:
    // This machine (cpuprobe_read_live()).
    static Machine live(const char *probe_library = nullptr, unsigned flags = CPUPROBE_LIVE_EVERY_PROCESSOR) {
        cpuprobe_machine *machine = nullptr;
        cpuprobe_message message;
        detail::known(cpuprobe_read_live(probe_library, flags, &machine, &message), &message);
        return Machine(std::shared_ptr<const void>(machine, cpuprobe_machine_free), machine);
    }

    // Answers the host collected itself (cpuprobe_machine_from_answers()).
    static Machine from_answers(const std::vector<cpuprobe_processor> &processors) {
        cpuprobe_machine *machine = nullptr;
        cpuprobe_message message;
        detail::known(cpuprobe_machine_from_answers(processors.data(), processors.size(), &machine, &message),
                      &message);
        return Machine(std::shared_ptr<const void>(machine, cpuprobe_machine_free), machine);
    }

    // A machine that `owner` keeps alive (a Dump's).
    Machine(std::shared_ptr<const void> owner, const cpuprobe_machine *machine)
        : owner_(std::move(owner)), machine_(machine) {}

    const cpuprobe_machine *get() const noexcept { return machine_; }

    std::string name() const { return text(cpuprobe_machine_name); }
    std::string vendor() const { return text(cpuprobe_machine_vendor); }
    std::string vendor_id() const { return text(cpuprobe_machine_vendor_id); }
    std::string brand() const { return text(cpuprobe_machine_brand); }
    std::optional<std::string> uarch() const { return maybe_text(cpuprobe_machine_uarch); }
    std::optional<std::string> codename() const { return maybe_text(cpuprobe_machine_codename); }

    std::optional<Signature> signature() const {
        Signature s;
        if (!detail::known(cpuprobe_machine_signature(machine_, &s.family, &s.model, &s.stepping))) return std::nullopt;
        return s;
    }
    std::uint32_t max_leaf() const {
        std::uint32_t basic = 0;
        detail::known(cpuprobe_machine_max_leaves(machine_, &basic, nullptr));
        return basic;
    }
    std::uint32_t max_extended_leaf() const {
        std::uint32_t extended = 0;
        detail::known(cpuprobe_machine_max_leaves(machine_, nullptr, &extended));
        return extended;
    }
    bool hypervisor_present() const {
        int present = 0;
        detail::known(cpuprobe_machine_hypervisor(machine_, &present, nullptr));
        return present != 0;
    }
    std::optional<std::string> hypervisor() const {
        const char *name = nullptr;
        detail::known(cpuprobe_machine_hypervisor(machine_, nullptr, &name));
        return name ? std::optional<std::string>(name) : std::nullopt;
    }

    std::optional<unsigned> count(cpuprobe_count which) const {
        unsigned value = 0;
        if (!detail::known(cpuprobe_machine_count(machine_, which, &value))) return std::nullopt;
        return value;
    }
    std::optional<unsigned> packages() const { return count(CPUPROBE_PACKAGES); }
    std::optional<unsigned> cores() const { return count(CPUPROBE_CORES); }
    std::optional<unsigned> logical_processors() const { return count(CPUPROBE_LOGICAL_PROCESSORS); }
    std::optional<cpuprobe_basis> basis() const {
        cpuprobe_basis basis = CPUPROBE_BASIS_OS;
        if (!detail::known(cpuprobe_machine_basis(machine_, &basis))) return std::nullopt;
        return basis;
    }

    std::vector<CoreType> core_types() const {
        std::size_t n = 0;
        detail::known(cpuprobe_machine_core_type_count(machine_, &n));
        std::vector<CoreType> types(n);
        for (std::size_t i = 0; i < n; ++i) {
            const char *name = nullptr;
            detail::known(cpuprobe_core_type_name(machine_, i, &name));
            types[i].name = name;
            const char *uarch = nullptr;
            if (detail::known(cpuprobe_core_type_uarch(machine_, i, &uarch))) types[i].uarch = uarch;
            unsigned value = 0;
            if (detail::known(cpuprobe_core_type_count(machine_, i, CPUPROBE_CORES, &value))) types[i].cores = value;
            if (detail::known(cpuprobe_core_type_count(machine_, i, CPUPROBE_LOGICAL_PROCESSORS, &value))) {
                types[i].logical_processors = value;
            }
            types[i].caches = caches(i);
        }
        return types;
    }

    // The package's caches, or (given an index of core_types()) one core type's.
    std::vector<Cache> caches(std::size_t core_type = CPUPROBE_PACKAGE) const {
        std::size_t n = 0;
        detail::known(cpuprobe_machine_cache_count(machine_, core_type, &n));
        std::vector<Cache> out(n);
        for (std::size_t i = 0; i < n; ++i) {
            cpuprobe_cache c;
            detail::known(cpuprobe_machine_cache(machine_, core_type, i, &c));
            out[i].level = c.level;
            out[i].type = c.type;
            out[i].size_bytes = c.size_bytes;
            out[i].ways = detail::count(c.ways);
            out[i].line_bytes = detail::count(c.line_bytes);
            out[i].shared_by = detail::count(c.shared_by);
            out[i].instances = detail::count(c.instances);
        }
        return out;
    }

    bool has(cpuprobe_feature feature) const {
        int has = 0;
        detail::known(cpuprobe_machine_has(machine_, feature, &has));
        return has != 0;
    }
    // By the name Linux gives the flag ("avx2"); Error for a name this library does not know.
    bool has(const std::string &name) const {
        int has = 0;
        detail::known(cpuprobe_machine_has_named(machine_, name.c_str(), &has));
        return has != 0;
    }
    std::vector<std::string> features() const {
        std::size_t n = 0;
        detail::known(cpuprobe_machine_feature_count(machine_, &n));
        std::vector<std::string> out;
        for (std::size_t i = 0; i < n; ++i) {
            const char *name = nullptr;
            detail::known(cpuprobe_machine_feature(machine_, i, &name));
            out.emplace_back(name);
        }
        return out;
    }

    std::optional<double> tsc_nominal_mhz() const {
        double mhz = 0;
        if (!detail::known(cpuprobe_machine_tsc_nominal(machine_, &mhz, nullptr))) return std::nullopt;
        return mhz;
    }
    std::optional<std::string> tsc_nominal_source() const {
        const char *source = nullptr;
        if (!detail::known(cpuprobe_machine_tsc_nominal(machine_, nullptr, &source))) return std::nullopt;
        return std::string(source);
    }
    std::optional<unsigned> declared_mhz(cpuprobe_declared_clock which) const {
        unsigned mhz = 0;
        if (!detail::known(cpuprobe_machine_declared_mhz(machine_, which, &mhz))) return std::nullopt;
        return mhz;
    }
    bool invariant_tsc() const {
        int invariant = 0;
        detail::known(cpuprobe_machine_invariant_tsc(machine_, &invariant));
        return invariant != 0;
    }

    std::vector<Problem> problems() const {
        std::size_t n = 0;
        detail::known(cpuprobe_machine_problem_count(machine_, &n));
        std::vector<Problem> out(n);
        for (std::size_t i = 0; i < n; ++i) {
            cpuprobe_problem p;
            detail::known(cpuprobe_machine_problem(machine_, i, &p));
            out[i] = {p.file, p.line, p.reason, p.decoding != 0};
        }
        return out;
    }

    // Every logical processor the source lists, in its order (cpuprobe_machine_place()).
    std::vector<Place> places() const {
        std::size_t n = 0;
        detail::known(cpuprobe_machine_place_count(machine_, &n));
        std::vector<Place> out(n);
        for (std::size_t i = 0; i < n; ++i) {
            cpuprobe_place p;
            detail::known(cpuprobe_machine_place(machine_, i, &p));
            out[i].number = p.number;
            out[i].read = p.read != 0;
            if (p.apic_id >= 0) out[i].apic_id = static_cast<std::uint32_t>(p.apic_id);
            out[i].package = detail::count(p.package);
            out[i].die = detail::count(p.die);
            out[i].core = detail::count(p.core);
            if (p.core_type) out[i].core_type = p.core_type;
            for (std::size_t k = 0; k < p.cache_count; ++k) {
                cpuprobe_cache_use use;
                detail::known(cpuprobe_place_cache(machine_, i, k, &use));
                out[i].caches.push_back({use.cache, detail::count(use.copy)});
            }
        }
        return out;
    }

    // Every field of every leaf of the first logical processor read.
    std::vector<LeafField> leaf_fields() const {
        std::size_t n = 0;
        detail::known(cpuprobe_machine_leaf_field_count(machine_, &n));
        std::vector<LeafField> out(n);
        for (std::size_t i = 0; i < n; ++i) {
            cpuprobe_leaf_field f;
            detail::known(cpuprobe_machine_leaf_field(machine_, i, &f));
            out[i] = {f.leaf, f.subleaf, f.reg, f.high, f.low, f.value, f.name, f.meaning, f.source, f.reserved != 0};
        }
        return out;
    }

    // cpureport --json's record and its text report; `source` as cpuprobe_machine_json() takes it.
    std::string json(const char *source = nullptr, const Clock *clock = nullptr) const {
        char *json = nullptr;
        detail::known(cpuprobe_machine_json(machine_, source, clock ? clock->get() : nullptr, &json));
        return detail::take(json);
    }
    std::string text_report(const char *source = nullptr, const Clock *clock = nullptr) const {
        char *text = nullptr;
        detail::known(cpuprobe_machine_text(machine_, source, clock ? clock->get() : nullptr, &text));
        return detail::take(text);
    }
    // cpureport --svg's picture of the machine (cpuprobe_machine_svg()).
    std::string svg(const char *source = nullptr) const {
        char *svg = nullptr;
        detail::known(cpuprobe_machine_svg(machine_, source, &svg));
        return detail::take(svg);
    }
    std::string leaves_text(const char *source = nullptr) const {
        char *text = nullptr;
        detail::known(cpuprobe_machine_leaves_text(machine_, source, &text));
        return detail::take(text);
    }
    // Every answer as a dump; `name`, in our own format, heads it with a "# machine:" line.
    std::string write_dump(cpuprobe_dump_format format = CPUPROBE_DUMP_OWN, const char *name = nullptr) const {
        char *text = nullptr;
        detail::known(cpuprobe_machine_write_dump(machine_, format, name, &text));
        return detail::take(text);
    }

private:
    using TextFn = cpuprobe_status(CPUPROBE_DECODE_CALL *)(const cpuprobe_machine *, const char **);
    std::string text(TextFn fn) const {
        const char *value = nullptr;
        detail::known(fn(machine_, &value));
        return value;
    }
    std::optional<std::string> maybe_text(TextFn fn) const {
        const char *value = nullptr;
        if (!detail::known(fn(machine_, &value))) return std::nullopt;
        return std::string(value);
    }

    std::shared_ptr<const void> owner_;
    const cpuprobe_machine *machine_;
};

// The machines of one dump's text.
class Dump {
public:
    static Dump read(std::string_view text) {
        cpuprobe_dump *dump = nullptr;
        cpuprobe_message message;
        detail::known(cpuprobe_read_dump(text.data(), text.size(), &dump, &message), &message);
        return Dump(dump);
    }

    // A dump file, or a folder of one machine's files (cpuprobe_read_dump_path()).
    static Dump read_path(const std::string &path) {
        cpuprobe_dump *dump = nullptr;
        cpuprobe_message message;
        detail::known(cpuprobe_read_dump_path(path.c_str(), &dump, &message), &message);
        return Dump(dump);
    }

    std::size_t size() const {
        std::size_t n = 0;
        detail::known(cpuprobe_dump_machine_count(dump_.get(), &n));
        return n;
    }
    Machine operator[](std::size_t index) const {
        const cpuprobe_machine *machine = nullptr;
        detail::known(cpuprobe_dump_machine(dump_.get(), index, &machine));
        return Machine(dump_, machine);
    }
    std::vector<Machine> machines() const {
        std::vector<Machine> out;
        for (std::size_t i = 0, n = size(); i < n; ++i) out.push_back((*this)[i]);
        return out;
    }

private:
    explicit Dump(cpuprobe_dump *owned) : dump_(owned, cpuprobe_dump_free) {}
    std::shared_ptr<cpuprobe_dump> dump_;
};

inline std::string feature_name(cpuprobe_feature feature) {
    const char *name = nullptr;
    detail::known(cpuprobe_feature_name(feature, &name));
    return name;
}

inline std::string version() { return cpuprobe_version_text(); }

// The JSON record of a dump that cannot be read (cpuprobe_error_json()).
inline std::string error_json(const std::string &source, const std::string &reason, unsigned line = 0,
                              const std::string &file = {}) {
    cpuprobe_message message{};
    reason.copy(message.reason, sizeof message.reason - 1);
    file.copy(message.file, sizeof message.file - 1);
    message.line = line;
    char *json = nullptr;
    detail::known(cpuprobe_error_json(source.c_str(), &message, &json));
    return detail::take(json);
}

// cpuprobe.dll's version (Windows); empty where it has none, and elsewhere.
inline std::optional<std::string> probe_library_version(const char *probe_library = nullptr) {
    char *version = nullptr;
    cpuprobe_message message;
    if (!detail::known(cpuprobe_probe_library_version(probe_library, &version, &message), &message)) {
        return std::nullopt;
    }
    return detail::take(version);
}

}  // namespace v1
}  // namespace cpuprobe

#endif  // CPUPROBE_DECODE_HPP
