/*
 * Turns each CPUID answer into named bit fields. describe_answer reads the four registers of one
 * (leaf, subleaf) and matches them against every row of the basic, extended and other field tables
 * and every feature-table flag, by leaf, subleaf, register and vendor set. It renders each
 * extracted value through meaning(). Set bits that no matching row covers are gathered into one
 * "reserved" field per register. The decode_leaf_fields overloads run describe_answer over the
 * leaf walk, and flags_set reuses it to list the names of the set single-bit fields of one
 * register.
 */
#include "decode/details/leaf_fields.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "decode/caches/extended_leaves.h"
#include "decode/details/field_table.h"
#include "decode/details/leaf_access.h"
#include "decode/features/feature_flags.h"
#include "model/bits.h"
#include "model/leaf_walk.h"

namespace cpuprobe::decode {
namespace {

// Indexed by the integer value of Reg in both describe_answer and flags_set, so entry r must name
// the register pick returns for static_cast<Reg>(r).
constexpr const char *kRegNames[] = {"eax", "ebx", "ecx", "edx"};
constexpr unsigned kAmdFullyAssociative = 0xFF;  // 0x80000005's associativity byte

uint32_t pick(const Registers &r, Reg reg) {
    switch (reg) {
        case Reg::eax: return r.eax;
        case Reg::ebx: return r.ebx;
        case Reg::ecx: return r.ecx;
        case Reg::edx: return r.edx;
    }
    return 0;
}

std::string hex(uint32_t v) {
    // Sixteen bytes hold "0x", at most eight hex digits and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", v);
    return text;
}

std::string plural(uint64_t n, const char *unit) { return std::to_string(n) + " " + unit; }

// "1=data;2=instruction": the meaning of `value`, or that the code is not one listed.
std::string code_meaning(const char *codes, uint32_t value) {
    const std::string list = codes ? codes : "";
    std::size_t at = 0;
    while (at < list.size()) {
        // find gives npos after the last ';', which min clamps to the list's end so the final pair
        // runs to the end. The next `at` then passes size() and ends the loop. For
        // "1=data;2=instruction" and value 2, "1=data" fails and "2=instruction" returns
        // "instruction".
        const std::size_t end = std::min(list.find(';', at), list.size());
        const std::string pair = list.substr(at, end - at);
        const std::size_t equals = pair.find('=');
        // Base 0 lets a key be written in decimal, 0x-hex or leading-zero octal; a pair with no
        // '=' is skipped.
        if (equals != std::string::npos && std::strtoul(pair.substr(0, equals).c_str(), nullptr, 0) == value) {
            return pair.substr(equals + 1);
        }
        at = end + 1;
    }
    // Also the result for a null or empty list.
    return "reserved value";
}

std::string meaning(const FieldRow &row, uint32_t value) {
    switch (row.unit) {
        case Unit::flag: return value ? "yes" : "no";
        case Unit::number: return std::to_string(value);
        // Widened first, so 0xFFFFFFFF gives 4294967296 instead of wrapping to 0.
        case Unit::plus_one: return std::to_string(uint64_t(value) + 1);
        case Unit::bytes: return plural(value, "bytes");
        case Unit::kib: return plural(value, "KiB");
        case Unit::bits: return plural(value, "bits");
        case Unit::hex: return hex(value);
        case Unit::text: {
            std::string text;
            // Takes one byte per 8 bits of the field, lowest byte first, and drops zero bytes, so
            // padding NULs do not end up in the text.
            for (unsigned shift = row.low; shift < row.high; shift += 8) {
                const char c = static_cast<char>(value >> (shift - row.low));
                if (c) text += c;
            }
            return text;
        }
        case Unit::code: return code_meaning(row.codes, value);
        case Unit::mhz: return plural(value, "MHz");
        case Unit::khz: return plural(value, "kHz");
        case Unit::hz: return plural(value, "Hz");
        // The field counts 8-byte units: 8 gives "64 bytes".
        case Unit::clflush: return plural(uint64_t(value) * 8, "bytes");
        // The field counts 512 KiB units: 4 gives "2048 KiB".
        case Unit::l3_units: return plural(uint64_t(value) * 512, "KiB");
        case Unit::amd_ways: {
            // Codes 0 and 9 are handled here. Any other code goes through ways_from_code, where no
            // result means reserved and 0 means fully associative.
            if (value == 0) return "disabled";
            if (value == 9) return "see leaf 8000001Dh";
            const auto ways = ways_from_code(value);
            if (!ways) return "reserved value";
            return *ways == 0 ? "fully associative" : plural(*ways, "ways");
        }
        case Unit::amd_ways8:
            // This byte is the way count itself, except 0xFF (fully associative) and 0 (reserved).
            if (value == kAmdFullyAssociative) return "fully associative";
            return value == 0 ? "reserved value" : plural(value, "ways");
        case Unit::log2_bytes:
            // Shifting a 64-bit 1 by 64 or more is undefined, so larger exponents are printed as a
            // power: 6 gives "64 bytes".
            return value < 64 ? plural(uint64_t(1) << value, "bytes") : "2^" + std::to_string(value) + " bytes";
        // 8 gives "32 bits".
        case Unit::plus_24: return plural(uint64_t(value) + 24, "bits");
    }
    // Reached only for a Unit value no case lists.
    return std::to_string(value);
}

bool row_applies(const FieldRow &row, uint32_t leaf, uint32_t subleaf, unsigned vendor) {
    // Subleaf range is inclusive at both ends; `vendor` is a bit set, and one shared bit with the
    // row's vendors is enough.
    return row.leaf == leaf && subleaf >= row.first_subleaf && subleaf <= row.last_subleaf && (row.vendors & vendor);
}

// ECX of leaves 1 and 0x80000001 means nothing on the WinChip and the C3:
// whatever is set there shows as reserved.
bool register_defined(const CpuidView &cpu, const Identity &id, uint32_t leaf, Reg reg) {
    // Every register other than ECX, and ECX of any other leaf, counts as defined.
    if (reg != Reg::ecx || (leaf != 1 && leaf != 0x80000001u)) return true;
    return defines_leaf1_ecx(id.vendor, cpu.query(1, 0).eax);
}

}  // namespace

// Registers go in order EAX to EDX, each register's fields sorted by bit range before appending.
// `documented` is set as soon as any register has a table or flag field; the reserved field is
// added after that test and does not count.
LeafFields describe_answer(const CpuidView &cpu, const Identity &id, uint32_t leaf, uint32_t subleaf) {
    LeafFields out;
    out.leaf = leaf;
    out.subleaf = subleaf;
    out.registers = cpu.query(leaf, subleaf);
    const unsigned vendor = vendor_set(id);
    const FeatureTable features = feature_table();
    for (unsigned r = 0; r < 4; ++r) {
        const auto reg = static_cast<Reg>(r);
        const uint32_t value = pick(out.registers, reg);
        std::vector<LeafField> fields;
        uint32_t covered = 0;
        // When a register is not defined, no table is read, `covered` stays 0, and every set bit
        // lands in the reserved field.
        if (register_defined(cpu, id, leaf, reg)) {
            // Rows from all three tables may cover the same bits; each match becomes its own
            // field.
            for (const FieldTable table : {basic_field_table(), extended_field_table(), other_field_table()}) {
                for (const FieldRow *row = table.rows; row != table.rows + table.count; ++row) {
                    if (row->reg != reg || !row_applies(*row, leaf, subleaf, vendor)) continue;
                    LeafField f;
                    f.leaf = leaf;
                    f.subleaf = subleaf;
                    f.reg = kRegNames[r];
                    f.high = row->high;
                    f.low = row->low;
                    f.name = row->name;
                    f.value = bits(value, row->high, row->low);
                    f.meaning = meaning(*row, f.value);
                    f.text = row->unit == Unit::text;
                    f.source = row->source;
                    fields.push_back(f);
                    const unsigned width = row->high - row->low + 1;
                    // Width 32 is special-cased because 1u << 32 is undefined. Example: bits 11:8
                    // give width 4, (1 << 4) - 1 = 0xF, shifted to 0xF00.
                    covered |= (width >= 32 ? ~0u : (1u << width) - 1) << row->low;
                }
            }
            // The flags Linux shows, under Linux's names; a bit of several names gives one field.
            std::map<unsigned, std::string> flags;
            // The map keys by bit number, so flags come out in bit order. A name already present
            // in a bit's joined list is not appended again.
            for (const FeatureBit *row = features.rows; row != features.rows + features.count; ++row) {
                if (row->leaf != leaf || row->subleaf != subleaf || row->reg != reg || !(row->vendors & vendor)) {
                    continue;
                }
                std::string &names = flags[row->bit];
                if (names.find(row->name) == std::string::npos)
                    names += (names.empty() ? "" : ", ") + std::string(row->name);
            }
            for (const auto &[bit_number, names] : flags) {
                LeafField f;
                f.leaf = leaf;
                f.subleaf = subleaf;
                f.reg = kRegNames[r];
                f.high = f.low = bit_number;
                f.name = names;
                f.value = bit(value, bit_number);
                f.meaning = f.value ? "yes" : "no";
                // flags_set relies on this source tag to split the joined names back apart.
                f.source = "Linux";
                fields.push_back(f);
                covered |= 1u << bit_number;
            }
        }
        out.documented = out.documented || !fields.empty();
        // One reserved field spans from the lowest to the highest stray bit, and its value keeps
        // the bits in place. Example: stray 0x500 gives high 10 (clz 21) and low 8. The if keeps
        // the builtins away from 0, for which they are undefined.
        if (const uint32_t stray = value & ~covered) {
            LeafField f;
            f.leaf = leaf;
            f.subleaf = subleaf;
            f.reg = kRegNames[r];
            f.high = 31u - static_cast<unsigned>(__builtin_clz(stray));
            f.low = static_cast<unsigned>(__builtin_ctz(stray));
            f.name = "reserved";
            f.value = stray;
            f.meaning = "bits set that no table documents for this vendor: " + hex(stray);
            f.reserved = true;
            fields.push_back(f);
        }
        // Stable, so fields with equal ranges keep table-before-flag order.
        std::stable_sort(fields.begin(), fields.end(), [](const LeafField &a, const LeafField &b) {
            return a.low != b.low ? a.low < b.low : a.high < b.high;
        });
        out.fields.insert(out.fields.end(), fields.begin(), fields.end());
    }
    return out;
}

std::vector<LeafFields> decode_leaf_fields(const CpuidView &cpu, const Identity &id) {
    std::vector<LeafFields> out;
    for (const LeafAnswer &answer : walk_leaves(cpu)) {
        // Skips answers for leaves the view does not hold.
        if (!cpu.holds(answer.leaf)) continue;
        out.push_back(describe_answer(cpu, id, answer.leaf, answer.subleaf));
    }
    return out;
}

std::vector<LeafFields> decode_leaf_fields(const CpuidSource &source) {
    const CpuidView view(source);
    // Identity is derived from the same view the fields are read from.
    return decode_leaf_fields(view, identify(view));
}

std::vector<LeafFields> decode_leaf_fields(const Machine &machine) {
    // Uses the first processor with a non-empty CPUID record.
    for (const LogicalProcessor &p : machine.processors) {
        if (!p.cpuid.empty()) return decode_leaf_fields(p.cpuid);
    }
    return {};
}

std::vector<std::string> flags_set(const CpuidView &cpu, const Identity &id, uint32_t leaf, uint32_t subleaf, Reg reg) {
    std::vector<std::string> names;
    // An unanswered leaf yields no names rather than decoding zeros.
    if (!answers(cpu, leaf)) return names;
    for (const LeafField &f : describe_answer(cpu, id, leaf, subleaf).fields) {
        // Keeps only set, single-bit, non-reserved fields of the requested register; multi-bit
        // fields never contribute.
        if (f.reg != kRegNames[static_cast<int>(reg)] || f.high != f.low || f.reserved || !f.value) continue;
        if (f.source != "Linux") {
            names.push_back(f.name);
            continue;
        }
        // One bit Linux shows under several names: each name once.
        for (std::size_t at = 0; at <= f.name.size();) {
            const std::size_t end = std::min(f.name.find(", ", at), f.name.size());
            names.push_back(f.name.substr(at, end - at));
            at = end + 2;
        }
    }
    return names;
}

}  // namespace cpuprobe::decode
