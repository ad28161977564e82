// The feature table against Linux's own lines (linux_cpufeatures.txt): every
// row is a CPUID bit whose flag Linux shows under that name, read on no
// vendor Linux does not read it on; and every such bit of Linux's is a row.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "decode/features/feature_table.h"
#include "embedded_dumps.h"

namespace cpuprobe_test {
namespace {

using cpuprobe::decode::feature_table;
using cpuprobe::decode::FeatureBit;
using cpuprobe::decode::FeatureTable;
using cpuprobe::decode::Reg;

struct Position {
    uint32_t leaf = 0, subleaf = 0;
    Reg reg = Reg::eax;
    unsigned bit = 0;
    bool operator<(const Position &o) const {
        return std::tie(leaf, subleaf, reg, bit) < std::tie(o.leaf, o.subleaf, o.reg, o.bit);
    }
    bool operator==(const Position &o) const { return !(*this < o) && !(o < *this); }
};

std::string describe(const Position &p) {
    static const char *const regs[] = {"eax", "ebx", "ecx", "edx"};
    char text[64];
    std::snprintf(text, sizeof text, "%x.%x %s bit %u", p.leaf, p.subleaf, regs[static_cast<int>(p.reg)], p.bit);
    return text;
}

// A Linux flag that comes from a CPUID bit, and the vendors whose parts
// Linux reads it on, in the table's terms.
struct LinuxBit {
    Position position;
    std::string feature;  // X86_FEATURE_...
    unsigned vendors;
};

// What the fixture says.
struct LinuxLines {
    std::map<std::string, std::string> shown;  // feature -> its /proc/cpuinfo name, "" when hidden
    std::vector<LinuxBit> bits;                // every feature at every CPUID bit it comes from
    std::vector<std::pair<std::string, std::string>> unless;
};

unsigned vendor_bits(std::istringstream &words) {
    static const std::map<std::string, unsigned> names = {
        {"intel", cpuprobe::decode::kIntelDefined},     {"amd", cpuprobe::decode::kAmdDefined},
        {"hygon", cpuprobe::decode::kAmdDefined},       {"centaur", cpuprobe::decode::kCentaurDefined},
        {"zhaoxin", cpuprobe::decode::kCentaurDefined}, {"transmeta", cpuprobe::decode::kTransmetaDefined},
        {"cyrix", cpuprobe::decode::kCyrixDefined},     {"nsc", cpuprobe::decode::kCyrixDefined}};
    unsigned vendors = 0;
    for (std::string name; words >> name;) {
        const auto found = names.find(name);
        if (found == names.end()) ADD_FAILURE() << "unknown vendor " << name;
        vendors |= found == names.end() ? 0 : found->second;
    }
    return vendors ? vendors : unsigned(cpuprobe::decode::kAnyVendor);
}

// "7.1 eax" and, after it, a bit.
bool read_register(std::istringstream &words, Position &p) {
    static const std::map<std::string, Reg> regs = {
        {"eax", Reg::eax}, {"ebx", Reg::ebx}, {"ecx", Reg::ecx}, {"edx", Reg::edx}};
    std::string where, reg;
    if (!(words >> where >> reg) || where.find('.') == std::string::npos || !regs.count(reg)) return false;
    p.leaf = static_cast<uint32_t>(std::stoul(where.substr(0, where.find('.')), nullptr, 16));
    p.subleaf = static_cast<uint32_t>(std::stoul(where.substr(where.find('.') + 1), nullptr, 16));
    p.reg = regs.at(reg);
    return true;
}

LinuxLines read_fixture() {
    struct Word {
        Position where;
        unsigned vendors;
    };
    std::map<unsigned, Word> words;
    std::map<std::string, std::pair<unsigned, unsigned>> defines;  // feature -> word, bit
    std::vector<std::pair<std::string, std::string>> implies;
    LinuxLines out;
    std::istringstream text{std::string(k_linux_cpufeatures)};
    for (std::string line; std::getline(text, line);) {
        std::istringstream in(line);
        std::string kind;
        if (!(in >> kind)) continue;
        if (kind == "#define") {
            // #define X86_FEATURE_NAME ( W*32+ B) /* "name" */
            const auto open = line.find('('), times = line.find("*32+"), close = line.find(')');
            const auto quote = line.find('"', close);
            std::string feature;
            in >> feature;
            if (open == std::string::npos || times == std::string::npos || close == std::string::npos) {
                ADD_FAILURE() << "unreadable: " << line;
                continue;
            }
            defines[feature] = {std::stoul(line.substr(open + 1, times - open - 1)),
                                std::stoul(line.substr(times + 4, close - times - 4))};
            out.shown[feature] =
                quote == std::string::npos ? "" : line.substr(quote + 1, line.find('"', quote + 1) - quote - 1);
        } else if (kind == "word") {
            unsigned word = 0;
            Word w;
            if (!(in >> word) || !read_register(in, w.where)) ADD_FAILURE() << "unreadable: " << line;
            w.vendors = vendor_bits(in);
            words[word] = w;
        } else if (kind == "bit") {
            LinuxBit b;
            if (!(in >> b.feature) || !read_register(in, b.position) || !(in >> b.position.bit)) {
                ADD_FAILURE() << "unreadable: " << line;
            }
            b.vendors = vendor_bits(in);
            out.bits.push_back(b);
        } else if (kind == "implies" || kind == "unless") {
            std::string feature, other;
            in >> feature >> other;
            (kind == "implies" ? implies : out.unless).emplace_back(feature, other);
        } else if (kind[0] != '#') {
            ADD_FAILURE() << "unreadable: " << line;
        }
    }
    // Every feature of a word Linux fills from one register.
    for (const auto &[feature, at] : defines) {
        const auto word = words.find(at.first);
        if (word == words.end()) continue;
        Position p = word->second.where;
        p.bit = at.second;
        out.bits.push_back({p, feature, word->second.vendors});
    }
    for (const LinuxBit &b : out.bits) {
        EXPECT_TRUE(defines.count(b.feature)) << b.feature << " has no #define line";
    }
    for (const auto &[feature, source] : implies) {
        EXPECT_TRUE(defines.count(feature) && defines.count(source)) << feature << " implied by " << source;
        const std::vector<LinuxBit> so_far = out.bits;
        for (const LinuxBit &b : so_far) {
            if (b.feature == source) out.bits.push_back({b.position, feature, b.vendors});
        }
    }
    return out;
}

const LinuxLines &linux_lines() {
    static const LinuxLines lines = read_fixture();
    return lines;
}

Position position_of(const FeatureBit &row) { return {row.leaf, row.subleaf, row.reg, row.bit}; }

TEST(FeatureTable, EveryRowIsABitLinuxShowsUnderThatName) {
    const LinuxLines &lines = linux_lines();
    ASSERT_GT(lines.bits.size(), 300u) << "the fixture was not read";
    const FeatureTable table = feature_table();
    for (std::size_t i = 0; i < table.count; ++i) {
        const FeatureBit &row = table.rows[i];
        SCOPED_TRACE(std::string(row.name) + " at " + describe(position_of(row)));
        bool named = false, vendors_read = false;
        for (const LinuxBit &b : lines.bits) {
            if (!(b.position == position_of(row)) || lines.shown.at(b.feature) != row.name) continue;
            named = true;
            // Read on no vendor's parts that Linux does not read it on.
            if ((row.vendors & ~b.vendors) == 0) vendors_read = true;
        }
        EXPECT_TRUE(named) << "Linux shows no flag of that name from that bit";
        EXPECT_TRUE(!named || vendors_read) << "read on vendors' parts that Linux does not read it on";
    }
}

TEST(FeatureTable, EveryBitLinuxShowsIsARow) {
    const LinuxLines &lines = linux_lines();
    const FeatureTable table = feature_table();
    std::set<std::string> linux_names, our_names;
    for (const LinuxBit &b : lines.bits) {
        const std::string &name = lines.shown.at(b.feature);
        if (name.empty()) continue;
        linux_names.insert(name);
        bool found = false;
        for (std::size_t i = 0; i < table.count; ++i) {
            found = found || (position_of(table.rows[i]) == b.position && name == table.rows[i].name);
        }
        EXPECT_TRUE(found) << b.feature << " (\"" << name << "\") from " << describe(b.position) << " is no row";
    }
    for (std::size_t i = 0; i < table.count; ++i) our_names.insert(table.rows[i].name);
    std::printf("flags: Linux shows %zu that come from CPUID bits; the table decodes %zu\n", linux_names.size(),
                our_names.size());
}

TEST(FeatureTable, FlagsLinuxHidesBesideAnotherBitAreHiddenAlike) {
    const LinuxLines &lines = linux_lines();
    const FeatureTable table = feature_table();
    std::set<std::string> ruled;
    for (const auto &[feature, other] : lines.unless) {
        for (const LinuxBit &b : lines.bits) {
            if (b.feature != feature) continue;
            for (const LinuxBit &o : lines.bits) {
                if (o.feature != other) continue;
                for (std::size_t i = 0; i < table.count; ++i) {
                    const FeatureBit &row = table.rows[i];
                    if (!(position_of(row) == b.position) || lines.shown.at(feature) != row.name) continue;
                    ruled.insert(row.name);
                    EXPECT_TRUE(o.position.leaf == row.leaf && o.position.reg == row.reg &&
                                row.unless == static_cast<int>(o.position.bit))
                        << row.name << " must give way to " << describe(o.position);
                }
            }
        }
    }
    EXPECT_FALSE(ruled.empty()) << "the fixture's unless lines name no row";
    for (std::size_t i = 0; i < table.count; ++i) {
        const FeatureBit &row = table.rows[i];
        EXPECT_TRUE(row.unless < 0 || ruled.count(row.name)) << row.name << " gives way to a bit Linux does not name";
    }
}

}  // namespace
}  // namespace cpuprobe_test
