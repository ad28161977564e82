/*
 * Reads libcpuid's raw dump. Lines "NAME[N]=EAX EBX ECX EDX" are mapped through kTables to a leaf
 * and subleaf and given to DumpSections, under "Logical CPU #N" headers that open sections. A
 * plain table and a subleaf table can both describe one answer, so a per-section bitset for each
 * table records which indexes were met. A second entry for an answer already held is then merged
 * instead of added, with the subleaf entry replacing the plain one. The bitsets are cleared
 * whenever a new section opens, whether by a header or by add when leaf 0 starts the next
 * processor.
 */
#include "dumps/libcpuid_reader.h"

#include <bitset>

#include "dumps/lines.h"
#include "model/cpuid_view.h"

namespace cpuprobe::dumps {
namespace {

// No leaf has more subleaves than XSAVE's 64 components.
constexpr uint32_t kMaxSubleafIndex = 64;

// One libcpuid array: its entry name and how its index maps to a leaf and subleaf.
struct Table {
    std::string_view name;
    uint32_t leaf;     // of index 0
    bool subleaves;    // the index is a subleaf of `leaf`, not a leaf
    uint32_t entries;  // indexes beyond this leave the leaf's range or list
};

// ext_cpuid[5] is leaf 0x80000005 subleaf 0; intel_fn4[2] is leaf 4 subleaf 2.
constexpr Table kTables[] = {
    {"basic_cpuid", 0x00000000, false, kMaxLeavesPerRange},
    {"ext_cpuid", 0x80000000u, false, kMaxLeavesPerRange},
    {"intel_fn4", 0x4, true, kMaxSubleafIndex},
    {"intel_fn11", 0xB, true, kMaxSubleafIndex},
    {"intel_fn12h", 0x12, true, kMaxSubleafIndex},
    {"intel_fn14h", 0x14, true, kMaxSubleafIndex},
    {"amd_fn8000001dh", 0x8000001Du, true, kMaxSubleafIndex},
    {"amd_fn80000026h", 0x80000026u, true, kMaxSubleafIndex},  // written since libcpuid 0.7.0 (2024)
};
constexpr std::size_t kTableCount = sizeof(kTables) / sizeof(kTables[0]);

// "_________________ Logical CPU #0 _________________"
bool section_header(std::string_view line, uint32_t &number) {
    LineCursor cursor(line);
    // One or more underscores, a blank, "Logical CPU #", the number, a blank, then underscores to
    // the end; the run lengths are free.
    if (!cursor.literal("_")) return false;
    while (cursor.literal("_")) {
    }
    if (!cursor.blanks() || !cursor.literal("Logical CPU #") || !cursor.decimal(number) || !cursor.blanks() ||
        !cursor.literal("_")) {
        return false;
    }
    while (cursor.literal("_")) {
    }
    return cursor.at_end();
}

// The entry's name: what stands before '['.
std::string_view entry_name(std::string_view line) {
    // Lower-case letters, digits and '_' only: "basic_cpuid[4]" gives "basic_cpuid", while a name
    // not followed by '[' gives an empty view.
    std::size_t n = 0;
    while (n < line.size() &&
           ((line[n] >= 'a' && line[n] <= 'z') || (line[n] >= '0' && line[n] <= '9') || line[n] == '_')) {
        ++n;
    }
    return n > 0 && n < line.size() && line[n] == '[' ? line.substr(0, n) : std::string_view{};
}

// "NAME[N]=1c004121 01c0003f 0000003f 00000000", NAME already matched.
bool entry_values(std::string_view line, std::size_t name_size, uint32_t &index, Registers &r) {
    LineCursor cursor(line.substr(name_size));
    // Each register is read by hex_word, with blanks between them and nothing after edx.
    return cursor.literal("[") && cursor.decimal(index) && cursor.literal("]=") && cursor.hex_word(r.eax) &&
           cursor.blanks() && cursor.hex_word(r.ebx) && cursor.blanks() && cursor.hex_word(r.ecx) && cursor.blanks() &&
           cursor.hex_word(r.edx) && cursor.at_end();
}

std::string malformed(std::string_view line) {
    return "not a libcpuid entry: " + quoted_excerpt(line) + " (expected \"basic_cpuid[N]=EAX EBX ECX EDX\")";
}

}  // namespace

bool is_libcpuid_dump_line(std::string_view line) {
    const std::string_view name = entry_name(line);
    if (name.empty()) return false;
    uint32_t index = 0;
    LineCursor cursor(line.substr(name.size()));
    // Only the name, index and "]=" are checked, so an entry with broken values or an unknown name
    // still points to this format.
    return cursor.literal("[") && cursor.decimal(index) && cursor.literal("]=");
}

bool read_libcpuid_dump(std::string_view text, DumpSections &sections, DumpProblem &error) {
    DumpLines lines(text);
    // Each bitset has kMaxLeavesPerRange bits and is indexed only after the entries check, so no
    // table's entries may exceed that size.
    std::bitset<kMaxLeavesPerRange> given[kTableCount];  // indexes met in this section
    // The count of sections opened so far; a change after add means a new processor began.
    std::size_t section = sections.sections_opened();
    for (std::string_view line; lines.next(line);) {
        const unsigned at = lines.number();
        if (line.empty() || line.substr(0, 8) == "version=") continue;
        uint32_t number = 0;
        if (section_header(line, number)) {
            if (!sections.open(number, at, error)) return false;
            section = sections.sections_opened();
            for (auto &table_given : given) table_given.reset();
            continue;
        }
        const std::string_view name = entry_name(line);
        std::size_t t = 0;
        while (t < kTableCount && kTables[t].name != name) ++t;
        uint32_t index = 0;
        Registers r;
        if (name.empty() || !entry_values(line, name.size(), index, r)) {
            sections.warn(at, malformed(line));
            continue;
        }
        if (t == kTableCount) {
            sections.warn(at, "unknown libcpuid entry: " + quoted_excerpt(line));
            continue;
        }
        const Table &table = kTables[t];
        // For example, intel_fn4[64] is warned about and skipped.
        if (index >= table.entries) {
            sections.warn(at, "index out of range: " + quoted_excerpt(line) + " (" + std::string(table.name) + " has " +
                                  std::to_string(table.entries) + " entries)");
            continue;
        }
        const uint32_t leaf = table.subleaves ? table.leaf : table.leaf + index;
        const uint32_t subleaf = table.subleaves ? index : 0;
        // An answer already held that this table has not given in this section came from the other
        // table, as with basic_cpuid[4] then intel_fn4[0], in either order. The subleaf table's
        // values replace it, and the plain table's are dropped. A repeat from the same table goes
        // on to add.
        if (!given[t][index] && sections.has(leaf, subleaf)) {
            // The other table's entry for the same answer: the subleaf entry stands.
            if (table.subleaves) sections.replace(leaf, subleaf, r);
            given[t][index] = true;
            continue;
        }
        if (!sections.add(leaf, subleaf, r, at, error)) return false;
        // If add opened a new section, the bitsets start over, and this entry is then marked in
        // the new section's.
        if (sections.sections_opened() != section) {  // leaf 0 began the next processor
            section = sections.sections_opened();
            for (auto &table_given : given) table_given.reset();
        }
        given[t][index] = true;
    }
    return true;
}

}  // namespace cpuprobe::dumps
