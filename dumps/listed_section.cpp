#include "dumps/listed_section.h"

#include <algorithm>

#include <map>

#include "model/leaf_walk.h"

namespace cpuprobe::dumps {
namespace {

// Leaf 0xD subleaf 1, EAX[4:0]: XSAVEOPT, XSAVEC, XGETBV with ECX=1, XSAVES, XFD; nothing above.
constexpr uint32_t kXsaveSubleaf1Flags = 0x1F;

void append_bits(std::vector<uint32_t> &order, uint64_t mask) {
    for (uint32_t sub = 1; sub < 64; ++sub) {
        if (mask >> sub & 1) order.push_back(sub);
    }
}

// The subleaf of each place in a leaf's list of answers: as the leaf's rule
// enumerates them, as far as the tool went; a tool that lists more than the
// rule names lists subleaves 0, 1, 2, ... in order.
std::vector<uint32_t> listed_order(uint32_t leaf, const std::vector<ListedAnswer *> &list) {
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
            // Subleaf 1 defines EAX[4:0] only, while a component's EAX is
            // its size (AVX's 256 bytes, the first one listed).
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

}  // namespace

bool ListedSection::header(std::optional<uint32_t> number, unsigned line, DumpProblem &error) {
    if (answers_.empty() && header_line_) return true;
    if (!end(error)) return false;
    header_number_ = number;
    header_line_ = line;
    return true;
}

bool ListedSection::add(const ListedAnswer &answer, DumpProblem &error) {
    const bool leaf0 = answer.leaf == 0 && answer.subleaf.value_or(0) == 0;
    if (leaf0 && has_other_than_leaf0_) {
        if (!end(error)) return false;
    }
    has_other_than_leaf0_ = has_other_than_leaf0_ || !leaf0;
    answers_.push_back(answer);
    return true;
}

bool ListedSection::has(uint32_t number) const {
    return std::find(numbers_.begin(), numbers_.end(), number) != numbers_.end();
}

bool ListedSection::end(DumpProblem &error) {
    if (answers_.empty()) {
        header_line_ = 0;
        return true;
    }
    const uint32_t number = header_number_ ? *header_number_ : next_number_;
    next_number_ = number + 1;
    numbers_.push_back(number);
    if (!sections_.open(number, header_line_ ? header_line_ : answers_.front().line, error)) return false;
    assign_subleaves();
    for (const ListedAnswer &a : answers_) {
        if (!sections_.add(a.leaf, a.subleaf.value_or(0), a.registers, a.line, error)) return false;
    }
    answers_.clear();
    header_number_.reset();
    header_line_ = 0;
    has_other_than_leaf0_ = false;
    return true;
}

// Each leaf's answers in order: those without a subleaf get the one their
// place in the list gives.
void ListedSection::assign_subleaves() {
    std::map<uint32_t, std::vector<ListedAnswer *>> by_leaf;
    for (ListedAnswer &a : answers_) by_leaf[a.leaf].push_back(&a);
    for (auto &[leaf, list] : by_leaf) {
        const std::vector<uint32_t> order = listed_order(leaf, list);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i]->subleaf) list[i]->subleaf = order[i];
        }
    }
}

}  // namespace cpuprobe::dumps
