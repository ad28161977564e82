/*
 * Reads libvirt's CPU data XML with a small scanner that yields start tags one at a time, each
 * with its attributes and starting line; comments, declarations and end tags are skipped.
 * read_libvirt_dump then acts on each tag by name. cpuid elements become answers in DumpSections,
 * while cpudata of another architecture and a cpu model definition are refused. msr, any other
 * element and broken markup are warned about. Nesting is not checked, and a file whose answers
 * lack leaf 0 subleaf 0 is refused after the scan.
 */
#include "dumps/libvirt_reader.h"

#include <optional>
#include <vector>

#include "dumps/lines.h"

namespace cpuprobe::dumps {
namespace {

// Views into the scanned text; the value is stored without its quotes, and entities are not
// decoded.
struct Attribute {
    std::string_view name, value;
};

// One element's start tag, "<cpuid eax_in='0x4' ... />".
struct Element {
    std::string_view name;
    std::vector<Attribute> attributes;
    std::string_view text;  // the whole tag, for messages
    unsigned line = 0;      // where it starts
};

// Names are matched byte by byte from this set: ASCII letters, digits and "_-:.".
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ':' || c == '.';
}

// Reads the XML that libvirt writes, one markup item at a time, counting
// lines: start tags with their attributes; comments, declarations and end
// tags passed over.
class XmlScanner {
public:
    // Names, values and tag texts point into this view, so the text must outlive the scanner and
    // every Element it returns.
    explicit XmlScanner(std::string_view text) : text_(text) {}

    enum class Item { element, broken, end };

    // The next start tag, or a broken piece of markup (its text in `tag`).
    Item next(Element &tag) {
        for (;;) {
            // Text between tags is passed over, though its line ends are still counted.
            const std::size_t open = text_.find('<', at_);
            if (open == std::string_view::npos) return Item::end;
            advance_to(open);
            // "<!--" is tried before "<!", so a '>' inside a comment does not end it: "<!-- a > b
            // -->" is skipped whole.
            if (skip_over("<!--", "-->") || skip_over("<?", "?>") || skip_over("</", ">") || skip_over("<!", ">")) {
                continue;
            }
            tag = {};
            tag.line = line_;
            // start is the '<'. Stepping past it without advance_to keeps the line count right,
            // since '<' is no line end.
            const std::size_t start = at_++;
            std::size_t n = at_;
            while (n < text_.size() && is_name_char(text_[n])) ++n;
            // An empty name, as in "< cpuid" or "<>", makes the tag broken.
            tag.name = text_.substr(at_, n - at_);
            advance_to(n);
            if (!tag.name.empty() && attributes(tag)) {
                tag.text = text_.substr(start, at_ - start);
                return Item::element;
            }
            // A broken tag runs to the next '>', or to the end of the text. For example, "<cpuid
            // eax_in=0x4/>" with an unquoted value is one broken item up to its "/>".
            const std::size_t close = text_.find('>', at_);
            advance_to(close == std::string_view::npos ? text_.size() : close + 1);
            tag.text = text_.substr(start, at_ - start);
            return Item::broken;
        }
    }

private:
    void advance_to(std::size_t position) {
        // Every move of at_ goes through here, keeping line_ the line of at_; a CRLF counts once,
        // on its LF.
        for (; at_ < position; ++at_) line_ += text_[at_] == '\n';
    }

    bool skip_blanks() {
        const std::size_t from = at_;
        std::size_t n = at_;
        while (n < text_.size() && is_blank(text_[n])) ++n;
        advance_to(n);
        return at_ > from;
    }

    // Markup from `open` to `close`, passed over whole; an unclosed one
    // runs to the end of the text.
    bool skip_over(std::string_view open, std::string_view close) {
        if (text_.substr(at_, open.size()) != open) return false;
        const std::size_t end = text_.find(close, at_ + open.size());
        // An unclosed comment or declaration swallows the rest of the text, and next then returns
        // end.
        advance_to(end == std::string_view::npos ? text_.size() : end + close.size());
        return true;
    }

    // name='value' or name="value", each after a blank, up to "/>" or ">".
    bool attributes(Element &tag) {
        for (;;) {
            // Every attribute needs a blank before it, so "<cpuid a='1'b='2'/>" is broken. The end
            // is looked for after the blanks, so "<cpuid />" and "<cpuid>" both end cleanly.
            const bool separated = skip_blanks();
            const std::size_t end = text_.substr(at_, 2) == "/>" ? 2 : text_.substr(at_, 1) == ">" ? 1 : 0;
            if (end > 0) {
                advance_to(at_ + end);
                return true;
            }
            std::size_t n = at_;
            while (n < text_.size() && is_name_char(text_[n])) ++n;
            // No blank is allowed around '=': "a = '1'" is broken.
            if (!separated || n == at_ || n + 1 >= text_.size() || text_[n] != '=') return false;
            const char quote = text_[n + 1];
            if (quote != '\'' && quote != '"') return false;
            // The value runs to the next copy of its own quote, so the other quote may stand
            // inside it.
            const std::size_t close = text_.find(quote, n + 2);
            if (close == std::string_view::npos) return false;
            tag.attributes.push_back({text_.substr(at_, n - at_), text_.substr(n + 2, close - n - 2)});
            advance_to(close + 1);
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    unsigned line_ = 1;
};

// A tag as a message quotes it: its blanks and line ends, however many and
// whichever (LF or CRLF), as one space each.
std::string tag_excerpt(std::string_view tag) {
    std::string flat;
    for (const char c : tag) {
        // Each run of blank characters becomes one space, so "a   b" is quoted as "a b".
        if (!is_blank(c)) {
            flat += c;
        } else if (flat.empty() || flat.back() != ' ') {
            flat += ' ';
        }
    }
    return quoted_excerpt(flat);
}

std::optional<std::string_view> attribute(const Element &tag, std::string_view name) {
    for (const Attribute &a : tag.attributes) {
        // The first attribute of that name wins; a repeated attribute's later values are ignored.
        if (a.name == name) return a.value;
    }
    return std::nullopt;
}

// "0x" and one to eight hex digits, as libvirt writes registers.
bool hex_attribute(const Element &tag, std::string_view name, uint32_t &value) {
    const auto text = attribute(tag, name);
    if (!text) return false;
    LineCursor cursor(*text);
    // "0x1c004122" reads, but "1c004122" and "0x4 " do not.
    return cursor.literal("0x") && cursor.hex(value) && cursor.at_end();
}

// <cpuid eax_in='0x4' ecx_in='0x1' eax='0x...' ebx='0x...' ecx='0x...' edx='0x...'/>;
// without ecx_in, subleaf 0.
bool cpuid_element(const Element &tag, uint32_t &leaf, uint32_t &subleaf, Registers &r) {
    // Set first, so an element without ecx_in leaves subleaf 0.
    subleaf = 0;
    // An ecx_in that is present must parse; if any of the other five is missing or not hex, the
    // element is unusable.
    return hex_attribute(tag, "eax_in", leaf) && (!attribute(tag, "ecx_in") || hex_attribute(tag, "ecx_in", subleaf)) &&
           hex_attribute(tag, "eax", r.eax) && hex_attribute(tag, "ebx", r.ebx) && hex_attribute(tag, "ecx", r.ecx) &&
           hex_attribute(tag, "edx", r.edx);
}

}  // namespace

bool is_libvirt_dump_line(std::string_view line) {
    // The element name is matched in full: a line starting with "<cpuid" matches neither "<cpu>"
    // nor "<cpu ".
    return line.find("<cpudata") != std::string_view::npos || line.substr(0, 5) == "<cpu>" ||
           line.substr(0, 5) == "<cpu ";
}

bool read_libvirt_dump(std::string_view text, DumpSections &sections, DumpProblem &error) {
    XmlScanner scanner(text);
    // answers records that any cpuid element was read; leaf0 records whether one was leaf 0
    // subleaf 0.
    bool answers = false, leaf0 = false;
    Element tag;
    for (XmlScanner::Item item; (item = scanner.next(tag)) != XmlScanner::Item::end;) {
        if (item == XmlScanner::Item::broken) {
            sections.warn(tag.line, "not an XML element: " + tag_excerpt(tag.text));
            continue;
        }
        if (tag.name == "cpudata") {
            const auto arch = attribute(tag, "arch");
            // A cpudata without arch is accepted.
            if (arch && *arch != "x86") {
                return dump_error(error, tag.line, "libvirt's CPU data of " + tag_excerpt(*arch) + ", not x86");
            }
        } else if (tag.name == "cpuid") {
            uint32_t leaf = 0, subleaf = 0;
            Registers r;
            if (!cpuid_element(tag, leaf, subleaf, r)) {
                sections.warn(tag.line, "not a libvirt cpuid element: " + tag_excerpt(tag.text) +
                                            " (expected eax_in, ecx_in, eax, ebx, ecx, edx in hex)");
                continue;
            }
            answers = true;
            leaf0 = leaf0 || (leaf == 0 && subleaf == 0);
            // A refusal from add ends the read with its error.
            if (!sections.add(leaf, subleaf, r, tag.line, error)) return false;
        } else if (tag.name == "msr") {
            sections.warn(tag.line, "<msr> holds a model-specific register, not CPUID: left out");
        } else if (tag.name == "cpu") {
            // Refused at once, wherever it stands, even after answers have been read.
            return dump_error(error, tag.line, "a libvirt CPU model definition (<cpu>), not CPUID data");
        } else {
            sections.warn(tag.line, "an element libvirt's CPU data does not hold: " + tag_excerpt(tag.text));
        }
    }
    // Only a file with answers but no leaf 0 is refused; a file with no cpuid element returns true
    // here.
    if (answers && !leaf0) {
        return dump_error(error, 0,
                          "libvirt feature bits without leaf 0 (as QEMU's enabled or disabled features), "
                          "of no processor that can be named");
    }
    return true;
}

}  // namespace cpuprobe::dumps
