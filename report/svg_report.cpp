/*
 * Draws the machine picture as an SVG document. svg_report gets the folded PictureBox tree from
 * machine_picture and sizes it bottom-up with place, which records each child's offset inside its
 * parent. Drawing then walks the Placed tree top-down, turns those offsets into absolute
 * coordinates, and writes rect and text elements into a string stream. The heading, an optional
 * legend of core types and the note lines from notes are laid out around the picture, and the
 * canvas takes the width of the widest of them. All text goes through xml so that register bytes
 * and paths keep the document well formed.
 */
#include "report/svg_report.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "report/machine_picture.h"
#include "report/phrases.h"
#include "report/report.h"

namespace cpuprobe::report {
namespace {

using Kind = PictureBox::Kind;

// Sizes in pixels. Widths of text are estimated (no font is measured): an
// average sans-serif character at 11 px is about 6 px wide (DejaVu Sans;
// Verdana wider), so 6.3 leaves a little room.
constexpr double kCharWidth = 6.3;
// Per-character estimate for the 9.5 px apic line inside processor boxes.
constexpr double kSmallCharWidth = 5.6;  // at 9.5 px
constexpr double kLine = 14;             // a label line
constexpr double kPad = 5;
constexpr double kGap = 6;
constexpr double kProcessorWidth = 46;
constexpr double kProcessorHeight = 34;
// The root's room in svg_report; each nested box passes on its own room less two pads, so wrapping
// is judged against the space left at each depth.
constexpr double kMaxWidth = 1500;  // boxes wrap their parts into rows beyond this

// Fill and stroke of each kind of box; cores by core type. Pale fills keep
// the black text readable; the strokes tell nesting apart.
constexpr const char *kCoreFills[] = {"#f7c9a6", "#a9d4f2", "#b7e0a5", "#d9c4ee", "#f2e19b"};
// For a core with no type. Typed cores take kCoreFills by index modulo five, so a sixth type
// reuses the first colour.
constexpr const char *kPlainCoreFill = "#f5d9bf";

// Every level above 3 shares one fill.
const char *cache_fill(unsigned level) {
    switch (level) {
        case 1: return "#fdf3d3";
        case 2: return "#e3f1da";
        case 3: return "#dbe8f6";
    }
    return "#ebe3f3";
}

// Text as an XML character data or attribute value: visible_text() turns
// controls (which XML 1.0 forbids) and bytes that are not UTF-8 into \xNN.
std::string xml(const std::string &text) {
    // Escaping runs after visible_text, so the backslash escapes it adds pass through unchanged.
    // All five predefined entities are escaped, so the result fits element text and double-quoted
    // attributes alike.
    std::string out;
    for (char c : visible_text(text)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

// %g keeps coordinates short: 12.5 stays "12.5" and 1500 stays "1500", while more than six
// significant digits switch to exponent form.
std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", v);
    return text;
}

// Counts bytes, not characters, so a multi-byte UTF-8 label is estimated wider than it draws: "é"
// counts as two.
double text_width(const std::string &text, double per_char = kCharWidth) {
    return static_cast<double>(text.size()) * per_char;
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

// A box placed: its size, its children's offsets.
struct Placed {
    const PictureBox *box = nullptr;
    double width = 0, height = 0;
    std::vector<std::string> lines;  // header: the title, then cache labels
    // Offset of each child (same index in children) from this box's top-left, pads and header
    // included; draw adds it to the box's own position.
    std::vector<std::pair<double, double>> at;
    std::vector<Placed> children;
};

// Labels of one level are told apart by their first two characters ("L1" of "L1d 48 KiB");
// machine_picture pushes the labels of a level one after another, so they are neighbours.
std::vector<std::string> header_lines(const PictureBox &box) {
    std::vector<std::string> lines;
    if (!box.title.empty()) lines.push_back(box.title);
    // Labels of one level share a line ("L1d 48 KiB  L1i 32 KiB").
    for (std::size_t i = 0; i < box.cache_labels.size(); ++i) {
        const std::string &label = box.cache_labels[i];
        if (i > 0 && label.compare(0, 2, box.cache_labels[i - 1], 0, 2) == 0) {
            lines.back() += "  " + label;
        } else {
            lines.push_back(label);
        }
    }
    // A folded box without a name has no "Name x N" title, so its count follows its first header
    // line: "L2 2 MiB  x 4".
    if (box.repeat > 1 && box.name.empty() && !lines.empty()) lines.front() += "  x " + std::to_string(box.repeat);
    return lines;
}

// Children are placed first, since a box's size is that of its content plus its header and pads;
// the result holds only offsets, with no absolute position.
Placed place(const PictureBox &box, double room) {
    Placed p;
    p.box = &box;
    if (box.kind == Kind::processor) {
        const std::string id = box.apic_id ? "apic " + hex(*box.apic_id) : "";
        // At least kProcessorWidth, widened for a long title or apic line: "#123" estimates 4 ×
        // 6.3 + 10 = 35.2, so 46 holds.
        p.width = std::max({kProcessorWidth, text_width(box.title) + 2 * kPad, text_width(id, kSmallCharWidth) + 8});
        p.height = kProcessorHeight;
        return p;
    }
    p.lines = header_lines(box);
    // Children get the room inside this box's pads: the root's children get 1490, and theirs 1480.
    const double inner = room - 2 * kPad;
    // A core's threads stay on one row; other parts wrap into rows.
    double x = 0, y = 0, row_height = 0, widest = 0;
    for (const PictureBox &child : box.children) {
        Placed c = place(child, inner);
        // Only a child after the first in a row moves to a new row, so one wider than the room
        // still starts its own row at x 0. A core's threads never wrap.
        if (x > 0 && x + c.width > inner && !box.core) {
            x = 0;
            y += row_height + kGap;
            row_height = 0;
        }
        p.at.push_back({x, y});
        x += c.width + kGap;
        // x already includes the gap after this child, so the gap is taken off to get the row's
        // width.
        widest = std::max(widest, x - kGap);
        row_height = std::max(row_height, c.height);
        p.children.push_back(std::move(c));
    }
    double label_width = 0;
    for (const std::string &line : p.lines) label_width = std::max(label_width, text_width(line));
    // 14 px per line plus 3 below the last when there is any: two lines give 31.
    const double header = static_cast<double>(p.lines.size()) * kLine + (p.lines.empty() ? 0 : 3);
    p.width = std::max(widest, label_width) + 2 * kPad;
    p.height = header + y + row_height + 2 * kPad;
    // Parts narrower than the labels above them sit in the middle.
    const double indent = label_width > widest ? (label_width - widest) / 2 : 0;
    // Offsets are shifted only now, once the header height is known.
    for (auto &[cx, cy] : p.at) {
        cx += kPad + indent;
        cy += kPad + header;
    }
    return p;
}

// Writes the elements of a Placed tree into out_; info_ supplies cache levels and which processors
// were read, so it must outlive the Drawing.
class Drawing {
public:
    explicit Drawing(const CpuInfo &info) : info_(info) {}

    void draw(const Placed &p, double x, double y) {
        const PictureBox &box = *p.box;
        if (box.kind == Kind::processor) {
            draw_processor(p, x, y);
            return;
        }
        // The machine root draws no rectangle, only its children.
        if (box.kind != Kind::machine) draw_box(p, x, y);
        for (std::size_t i = 0; i < p.children.size(); ++i) {
            // A child's absolute position is its parent's plus the recorded offset.
            draw(p.children[i], x + p.at[i].first, y + p.at[i].second);
        }
    }

    std::string text() const { return out_.str(); }

private:
    void draw_box(const Placed &p, double x, double y) {
        const PictureBox &box = *p.box;
        std::string cls, fill, stroke = "#6b6b6b";
        switch (box.kind) {
            case Kind::package:
                cls = "package";
                fill = "#f2f2f2";
                stroke = "#404040";
                break;
            case Kind::die:
                cls = "die";
                fill = "#e6e6e6";
                break;
            default:
                cls = box.core ? "group core" : "group";
                if (box.core) {
                    // Same modulo as the legend in svg_report, so a core's fill matches its legend
                    // swatch.
                    fill = box.core_type ? kCoreFills[*box.core_type % 5] : kPlainCoreFill;
                } else {
                    // A group that is not a core got its kind from a cache step in
                    // machine_picture, so it holds at least one cache; the first listed is the
                    // outermost level.
                    fill = cache_fill(info_.caches[box.caches.front().first].level);
                }
        }
        out_ << "<rect class=\"" << cls << "\" x=\"" << num(x) << "\" y=\"" << num(y) << "\" width=\"" << num(p.width)
             << "\" height=\"" << num(p.height) << "\" rx=\"4\" fill=\"" << fill << "\" stroke=\"" << stroke << "\"";
        if (!box.caches.empty()) {
            out_ << " data-caches=\"";
            for (std::size_t i = 0; i < box.caches.size(); ++i) {
                // Cache index and copy per entry: "2:0 2:1" for a box folded over two copies.
                out_ << (i ? " " : "") << box.caches[i].first << ":" << box.caches[i].second;
            }
            out_ << "\"";
        }
        if (box.repeat > 1) out_ << " data-repeat=\"" << box.repeat << "\"";
        out_ << "/>\n";
        for (std::size_t i = 0; i < p.lines.size(); ++i) {
            const bool title = i == 0 && !box.title.empty();
            // The first baseline sits 10 px below the top pad, then one line every kLine.
            out_ << "<text x=\"" << num(x + kPad) << "\" y=\"" << num(y + kPad + 10 + kLine * static_cast<double>(i))
                 << "\"" << (title ? " font-weight=\"bold\"" : "") << ">" << xml(p.lines[i]) << "</text>\n";
        }
    }

    // Tells whether the first processor the box stands for was read; a number not found in
    // info_.processors counts as read.
    void draw_processor(const Placed &p, double x, double y) {
        const PictureBox &box = *p.box;
        bool read = true;
        for (const ProcessorPlace &place : info_.processors) {
            // The loop does not stop at a match, so if a number appears twice, the last match
            // decides.
            if (place.number == box.numbers.front()) read = place.read;
        }
        out_ << "<rect class=\"processor\" x=\"" << num(x) << "\" y=\"" << num(y) << "\" width=\"" << num(p.width)
             << "\" height=\"" << num(p.height) << "\" rx=\"3\" fill=\"#ffffff\" stroke=\"#303030\""
             << (read ? "" : " stroke-dasharray=\"3 2\"") << " data-numbers=\"";
        for (std::size_t i = 0; i < box.numbers.size(); ++i) out_ << (i ? " " : "") << box.numbers[i];
        out_ << "\"><title>logical processor";
        // Tooltip: "logical processor 3" for one, "logical processors 0-3, 8" for several.
        std::vector<std::string> ranges = number_ranges(box.numbers);
        for (std::size_t i = 0; i < ranges.size(); ++i)
            out_ << (i ? ", " : box.numbers.size() > 1 ? "s " : " ") << ranges[i];
        if (!read) out_ << " (not read: out of the process's reach)";
        out_ << "</title></rect>\n";
        out_ << "<text x=\"" << num(x + p.width / 2) << "\" y=\"" << num(y + 14)
             << "\" text-anchor=\"middle\" font-weight=\"bold\">" << xml(box.title) << "</text>\n";
        if (box.apic_id) {
            out_ << "<text x=\"" << num(x + p.width / 2) << "\" y=\"" << num(y + 27)
                 << "\" text-anchor=\"middle\" font-size=\"9.5\" fill=\"#505050\">apic " << hex(*box.apic_id)
                 << "</text>\n";
        }
    }

    const CpuInfo &info_;
    std::ostringstream out_;
};

// 8 gives "8 cores"; no value gives "cores unknown".
std::string count_phrase(const std::optional<unsigned> &n, const char *unit) {
    return n ? std::to_string(*n) + " " + unit : std::string(unit) + " unknown";
}

// What the picture cannot show by its boxes, a line each: the counts and
// their basis, what is unknown, folded parts, processors not read or off.
std::vector<std::string> notes(const CpuInfo &info, const PictureBox &picture) {
    std::vector<std::string> lines;
    std::string counts = info.packages
                             ? std::to_string(*info.packages) + (*info.packages == 1 ? " package" : " packages")
                             : "Packages unknown";
    counts += "; per package: " + count_phrase(info.cores, "cores") + ", " +
              count_phrase(info.logical_processors, "logical processors");
    if (info.topology_basis) counts += std::string(", ") + basis_phrase(*info.topology_basis);
    lines.push_back(counts + ".");
    // Without a single package number, machine_picture draws no boxes between the root and the
    // processors, which this note explains.
    const bool placed = std::any_of(info.processors.begin(), info.processors.end(),
                                    [](const ProcessorPlace &p) { return p.package.has_value(); });
    if (!placed) {
        lines.push_back("Where each logical processor sits is unknown: the source holds " +
                        std::to_string(info.processors_read) +
                        (info.processors_read == 1 ? " logical processor" : " logical processors") +
                        ", not every one of its machine, so no package, core or shared cache is drawn.");
    }
    std::vector<std::string> unshared;
    // A cache is listed when no processor knows its copy; machine_picture uses the same test to
    // decide whether a cache becomes a box.
    for (std::size_t c = 0; c < info.caches.size(); ++c) {
        bool known = false;
        for (const ProcessorPlace &p : info.processors) {
            for (const CacheUse &use : p.caches) known = known || (use.cache == c && use.copy);
        }
        if (!known) unshared.push_back(cache_name(info.caches[c]));
    }
    if (!unshared.empty()) {
        std::string text = "Caches whose sharers are unknown (not drawn as boxes): ";
        for (std::size_t i = 0; i < unshared.size(); ++i) text += (i ? ", " : "") + unshared[i];
        lines.push_back(text + ".");
    }
    // Fewer processor boxes than processors means folding took place.
    if (processors_drawn(picture) < info.processors.size()) {
        lines.push_back(
            "A part marked \"x N\" is drawn once for N identical parts side by side; each processor "
            "box names the first it stands for.");
    }
    if (!info.unread_processors.empty()) {
        std::string text = "Not read (dashed), out of the process's reach: ";
        const auto ranges = number_ranges(info.unread_processors);
        for (std::size_t i = 0; i < ranges.size(); ++i) text += (i ? ", " : "") + ranges[i];
        lines.push_back(text + ".");
    }
    if (!info.offline_processors.empty()) {
        std::string text = "Switched off by the operating system, not drawn: ";
        const auto ranges = number_ranges(info.offline_processors);
        for (std::size_t i = 0; i < ranges.size(); ++i) text += (i ? ", " : "") + ranges[i];
        lines.push_back(text + ".");
    }
    return lines;
}

}  // namespace

// Lays the picture out within kMaxWidth, then stacks heading, picture, legend and notes from top
// to bottom.
std::string svg_report(const std::string &source, const CpuInfo &info) {
    const PictureBox picture = machine_picture(info);
    const Placed placed = place(picture, kMaxWidth);

    std::vector<std::string> heading;
    // The brand string where there is one, else the vendor.
    heading.push_back(info.brand.empty() ? info.vendor : info.brand);
    std::string name = info.uarch.value_or("microarchitecture unknown");
    if (info.codename) name += " (" + *info.codename + ")";
    heading.push_back(name + " - " + source);
    const std::vector<std::string> note_lines = notes(info, picture);

    // Leaves the margin plus two 18 px heading lines and 6 px: 12 + 36 + 6 = 54.
    const double margin = 12, top = margin + 2 * 18 + 6;
    double legend_height = info.core_types.empty() ? 0 : kLine + 8;
    double width = placed.width;
    // Heading text is larger than 11 px, so it is estimated at 7.6 px a character.
    for (const std::string &line : heading) width = std::max(width, text_width(line, 7.6));
    for (const std::string &line : note_lines) width = std::max(width, text_width(line));
    width += 2 * margin;
    // Notes start 10 px below the picture, after the legend's kLine + 8 where there is one.
    const double notes_top = top + placed.height + 10 + legend_height;
    const double height = notes_top + static_cast<double>(note_lines.size()) * kLine + margin;

    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(width) << "\" height=\"" << num(height)
        << "\" viewBox=\"0 0 " << num(width) << " " << num(height)
        << "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\" font-size=\"11\">\n";
    svg << "<title>" << xml(heading[0] + " - " + source) << "</title>\n";
    svg << "<rect x=\"0\" y=\"0\" width=\"" << num(width) << "\" height=\"" << num(height) << "\" fill=\"#ffffff\"/>\n";
    svg << "<text x=\"" << num(margin) << "\" y=\"" << num(margin + 13) << "\" font-size=\"14\" font-weight=\"bold\">"
        << xml(heading[0]) << "</text>\n";
    svg << "<text x=\"" << num(margin) << "\" y=\"" << num(margin + 31) << "\" font-size=\"12\">" << xml(heading[1])
        << "</text>\n";
    Drawing drawing(info);
    // Shifted by -kPad because place adds kPad to each child's offset and the root has no header,
    // so the root's children land exactly at margin and top.
    drawing.draw(placed, margin - kPad, top - kPad);
    svg << drawing.text();
    if (!info.core_types.empty()) {
        double x = margin;
        // Sits 6 px below the picture, inside the height kept for the legend.
        const double y = top + placed.height + 6;
        for (std::size_t t = 0; t < info.core_types.size(); ++t) {
            const CoreType &type = info.core_types[t];
            const std::string label = type.type + (type.uarch ? " (" + *type.uarch + ")" : "") + " cores";
            svg << "<rect class=\"legend\" x=\"" << num(x) << "\" y=\"" << num(y)
                << "\" width=\"12\" height=\"12\" fill=\"" << kCoreFills[t % 5] << "\" stroke=\"#6b6b6b\"/>\n";
            svg << "<text x=\"" << num(x + 17) << "\" y=\"" << num(y + 10) << "\">" << xml(label) << "</text>\n";
            // Each entry advances by its swatch and gap, its estimated label width, and 18 px of
            // space.
            x += 17 + text_width(label) + 18;
        }
    }
    for (std::size_t i = 0; i < note_lines.size(); ++i) {
        // Each note's baseline sits 10 px into its kLine row.
        svg << "<text class=\"note\" x=\"" << num(margin) << "\" y=\""
            << num(notes_top + 10 + kLine * static_cast<double>(i)) << "\">" << xml(note_lines[i]) << "</text>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace cpuprobe::report
