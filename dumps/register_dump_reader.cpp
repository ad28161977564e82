#include "dumps/register_dump_reader.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "dumps/lines.h"
#include "dumps/register_line.h"
#include "model/leaf_walk.h"

namespace cpuprobe::dumps {
namespace {

// Leaf 0xD subleaf 1, EAX[4:0]: XSAVEOPT, XSAVEC, XGETBV with ECX=1, XSAVES, XFD; nothing above.
constexpr uint32_t kXsaveSubleaf1Flags = 0x1F;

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

struct Answer {
    uint32_t leaf;
    std::optional<uint32_t> subleaf;
    Registers registers;
    unsigned line;
};

// The section being read: its answers are kept until it ends, when the
// subleaves of those given without one can be told from the whole section.
class Section {
public:
    explicit Section(DumpSections &sections) : sections_(sections) {}

    // A header at `line`; headers with no answer between them name the same processor.
    bool header(std::optional<uint32_t> number, unsigned line, DumpProblem &error) {
        if (answers_.empty() && header_line_) return true;
        if (!end(error)) return false;
        header_number_ = number;
        header_line_ = line;
        return true;
    }

    bool add(const Answer &answer, DumpProblem &error) {
        const bool leaf0 = answer.leaf == 0 && answer.subleaf.value_or(0) == 0;
        if (leaf0 && has_other_than_leaf0_) {
            if (!end(error)) return false;
        }
        has_other_than_leaf0_ = has_other_than_leaf0_ || !leaf0;
        answers_.push_back(answer);
        return true;
    }

    // Hands the section to `sections`, every answer with its subleaf.
    bool end(DumpProblem &error) {
        if (answers_.empty()) {
            header_line_ = 0;
            return true;
        }
        const uint32_t number = header_number_ ? *header_number_ : next_number_;
        next_number_ = number + 1;
        numbers_.push_back(number);
        if (!sections_.open(number, header_line_ ? header_line_ : answers_.front().line, error)) return false;
        assign_subleaves();
        for (const Answer &a : answers_) {
            if (!sections_.add(a.leaf, a.subleaf.value_or(0), a.registers, a.line, error)) return false;
        }
        answers_.clear();
        header_number_.reset();
        header_line_ = 0;
        has_other_than_leaf0_ = false;
        return true;
    }

    bool has(uint32_t number) const { return std::find(numbers_.begin(), numbers_.end(), number) != numbers_.end(); }

private:
    // Each leaf's answers in order: those without a subleaf get the one
    // their place in the list gives.
    void assign_subleaves() {
        std::map<uint32_t, std::vector<Answer *>> by_leaf;
        for (Answer &a : answers_) by_leaf[a.leaf].push_back(&a);
        for (auto &[leaf, list] : by_leaf) {
            const std::vector<uint32_t> order = listed_order(leaf, list);
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (!list[i]->subleaf) list[i]->subleaf = order[i];
            }
        }
    }

    // The subleaf of each place in a leaf's list of answers: as the leaf's
    // rule enumerates them, as far as the tool went; a tool that lists more
    // than the rule names lists subleaves 0, 1, 2, ... in order.
    static std::vector<uint32_t> listed_order(uint32_t leaf, const std::vector<Answer *> &list) {
        std::vector<uint32_t> order{0};
        const Registers &first = list.front()->registers;
        switch (list.size() > 1 ? subleaf_rule(leaf) : SubleafRule::undocumented) {
            case SubleafRule::none:
                // One answer only: a repeat is the same question again.
                return std::vector<uint32_t>(list.size(), 0);
            case SubleafRule::bitmap: append_bits(order, subleaf_bitmap(leaf, first)); break;
            case SubleafRule::xsave: {
                // Subleaf 0, then subleaf 1 where the tool lists it (older
                // tools leave it out), then the state components in order.
                // Subleaf 1 defines EAX[4:0] only, while a component's EAX
                // is its size (AVX's 256 bytes, the first one listed).
                const Registers &second = list[1]->registers;
                const bool lists_subleaf_1 = second.eax <= kXsaveSubleaf1Flags;
                if (lists_subleaf_1) order.push_back(1);
                append_bits(order, xsave_components(first, lists_subleaf_1 ? second : Registers{}));
                break;
            }
            default: break;
        }
        if (order.size() < list.size()) {
            order.clear();
            for (uint32_t sub = 0; sub < list.size(); ++sub) order.push_back(sub);
        }
        return order;
    }

    static void append_bits(std::vector<uint32_t> &order, uint64_t mask) {
        for (uint32_t sub = 1; sub < 64; ++sub) {
            if (mask >> sub & 1) order.push_back(sub);
        }
    }

    DumpSections &sections_;
    std::vector<Answer> answers_;
    std::optional<uint32_t> header_number_;
    unsigned header_line_ = 0;
    uint32_t next_number_ = 0;
    bool has_other_than_leaf0_ = false;
    std::vector<uint32_t> numbers_;  // of every section handed on
};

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
    Section section(sections);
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
