#include "dumps/register_dump_reader.h"

#include <optional>
#include <vector>

#include "dumps/lines.h"
#include "dumps/listed_section.h"
#include "dumps/register_line.h"

namespace cpuprobe::dumps {
namespace {

// Processor groups hold up to 64 logical processors (one bit each of a mask).
constexpr unsigned kProcessorsPerGroup = 64;

// "------[ CPUID Registers / Logical CPU #N ]------", "------[ Logical CPU #N Virtual ]------".
bool logical_cpu_banner(std::string_view line, uint32_t &number) {
    LineCursor cursor(line);
    if (!cursor.literal("-")) return false;
    while (cursor.literal("-")) {
    }
    if (!cursor.literal("[ ")) return false;
    cursor.literal("CPUID Registers / ");
    if (!cursor.literal("Logical CPU #") || !cursor.decimal(number)) return false;
    cursor.literal(" Virtual");
    if (!cursor.literal(" ]-")) return false;
    while (cursor.literal("-")) {
    }
    return cursor.at_end();
}

// "CPUID Registers (CPU #N):", "CPUID Registers (CPU #N Virtual):".
bool registers_of_cpu(std::string_view line, uint32_t &number) {
    LineCursor cursor(line);
    if (!cursor.literal("CPUID Registers (CPU #") || !cursor.decimal(number)) return false;
    cursor.literal(" Virtual");
    return cursor.literal("):") && cursor.at_end();
}

// "CPU#001 AffMask: 0x..." (or "0X...").
bool cpu_affinity_mask(std::string_view line, uint32_t &number) {
    LineCursor cursor(line);
    return cursor.literal("CPU#") && cursor.decimal(number) && cursor.literal(" AffMask:");
}

// "CPU 1:", alone on its line.
bool cpu_colon(std::string_view line, uint32_t &number) {
    LineCursor cursor(line);
    return cursor.literal("CPU") && cursor.blanks() && cursor.decimal(number) && cursor.literal(":") && cursor.at_end();
}

// A "0x"-prefixed hex number of up to 16 digits, or a decimal one.
bool number64(LineCursor &cursor, uint64_t &value) {
    value = 0;
    if (cursor.literal("0x") || cursor.literal("0X")) {
        std::string_view rest = cursor.rest();
        std::size_t n = 0;
        for (; n < rest.size() && n < 16 && is_hex_digit(rest[n]); ++n) {
            value = value << 4 | static_cast<uint64_t>(hex_value(rest[n]));
        }
        if (n == 0 || (n < rest.size() && is_hex_digit(rest[n]))) return false;
        cursor = LineCursor(rest.substr(n));
        return true;
    }
    uint32_t decimal = 0;
    if (!cursor.decimal(decimal)) return false;
    value = decimal;
    return true;
}

// "Group: 0x00 Affinity mask: 0x0000000000000004": the processor is the
// mask's one bit within its group; a mask of several bits names none.
bool group_affinity(std::string_view line, std::optional<uint32_t> &number) {
    LineCursor cursor(line);
    uint64_t group = 0, mask = 0;
    if (!cursor.literal("Group:") || !cursor.blanks() || !number64(cursor, group) || !cursor.blanks() ||
        !cursor.literal("Affinity mask:") || !cursor.blanks() || !number64(cursor, mask)) {
        return false;
    }
    number.reset();
    if (mask != 0 && (mask & (mask - 1)) == 0 && group < kProcessorsPerGroup * 1024) {
        unsigned bit = 0;
        while (!(mask >> bit & 1)) ++bit;
        number = static_cast<uint32_t>(group * kProcessorsPerGroup + bit);
    }
    return true;
}

// A header that starts the next processor: its number, or none where the
// header gives no usable one.
bool processor_header(std::string_view line, std::optional<uint32_t> &number) {
    uint32_t n = 0;
    if (logical_cpu_banner(line, n) || registers_of_cpu(line, n) || cpu_affinity_mask(line, n) || cpu_colon(line, n)) {
        number = n;
        return true;
    }
    return group_affinity(line, number);
}

// "CPU   3: APICID    6 / Package 0 / Core   3 / Thread 0: Valid": one
// line of the "All CPUs" block in which AIDA64 lists every logical
// processor the operating system gave it, read or not.
bool listed_cpu(std::string_view line, uint32_t &number, Placement &placement) {
    LineCursor cursor(line);
    uint32_t apic_id = 0, package = 0, core = 0, thread = 0;
    const auto field = [&](std::string_view name, uint32_t &value) {
        cursor.skip_blanks();
        if (!cursor.literal(name)) return false;
        cursor.skip_blanks();
        return cursor.decimal(value);
    };
    if (!field("CPU", number) || !cursor.literal(":") || !field("APICID", apic_id) || !field("/ Package", package) ||
        !field("/ Core", core) || !field("/ Thread", thread) || !cursor.literal(":")) {
        return false;
    }
    placement = {0, package, core};
    return true;
}

struct ListedCpu {
    uint32_t number;
    Placement placement;
    unsigned line;
};

const std::string kExpected = " (expected \"CPUID LEAF: EAX-EBX-ECX-EDX [SL SUB]\")";

}  // namespace

bool read_register_dump(std::string_view text, DumpSections &sections, DumpProblem &error) {
    sections.warn_about_empty_sections(false);
    DumpLines lines(text);
    ListedSection section(sections);
    std::vector<ListedCpu> listed;
    for (std::string_view line; lines.next(line);) {
        const unsigned at = lines.number();
        RegisterLine parsed;
        switch (read_register_line(line, parsed)) {
            case RegisterLineShape::answer:
                if (!section.add({parsed.leaf, parsed.subleaf, parsed.registers, at}, error)) return false;
                continue;
            case RegisterLineShape::truncated:
                sections.warn(at, "CPUID line cut short: " + quoted_excerpt(line));
                continue;
            case RegisterLineShape::malformed:
                sections.warn(at, "not a CPUID line: " + quoted_excerpt(line) + kExpected);
                continue;
            case RegisterLineShape::other: break;
        }
        std::optional<uint32_t> number;
        if (processor_header(line, number) && !section.header(number, at, error)) return false;
        ListedCpu cpu{0, {}, at};
        if (listed_cpu(line, cpu.number, cpu.placement)) listed.push_back(cpu);
    }
    if (!section.end(error)) return false;
    // Processors the operating system listed that the dump holds no answers
    // of: the machine had them, the tool did not read them.
    for (const ListedCpu &cpu : listed) {
        if (section.has(cpu.number)) continue;
        if (!sections.open(cpu.number, cpu.line, error, cpu.placement)) return false;
    }
    return true;
}

}  // namespace cpuprobe::dumps
