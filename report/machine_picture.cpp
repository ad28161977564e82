#include "report/machine_picture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "report/phrases.h"

namespace cpuprobe::report {
namespace {

using Kind = PictureBox::Kind;

// The steps that split a box's processors into nested boxes, outermost
// first: package, die, each cache from the last level down, core, and the
// processors themselves.
struct Step {
    enum class By { package, die, cache, core, processor };
    By by;
    std::size_t cache = 0;  // By::cache: index into CpuInfo::caches
};

class Builder {
public:
    explicit Builder(const CpuInfo &info) : info_(info) {
        steps_.push_back({Step::By::package});
        if (several_dies()) steps_.push_back({Step::By::die});
        // The last level first; within a level data, instruction, unified,
        // the order their labels read in when they share a box.
        for (std::size_t end = info.caches.size(); end > 0;) {
            std::size_t begin = end - 1;
            while (begin > 0 && info.caches[begin - 1].level == info.caches[end - 1].level) --begin;
            for (std::size_t c = begin; c < end; ++c) {
                if (copies_known(c)) steps_.push_back({Step::By::cache, c});
            }
            end = begin;
        }
        steps_.push_back({Step::By::core});
        steps_.push_back({Step::By::processor});
    }

    PictureBox build() {
        PictureBox root;
        std::vector<std::size_t> all(info_.processors.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
        fill(root, all, 0);
        return root;
    }

private:
    // Dies are drawn where some package has more than one.
    bool several_dies() const {
        std::map<unsigned, std::set<unsigned>> dies;
        for (const ProcessorPlace &p : info_.processors) {
            if (p.package && p.die) dies[*p.package].insert(*p.die);
        }
        return std::any_of(dies.begin(), dies.end(), [](const auto &d) { return d.second.size() > 1; });
    }

    bool copies_known(std::size_t cache) const {
        for (const ProcessorPlace &p : info_.processors) {
            for (const CacheUse &use : p.caches) {
                if (use.cache == cache && use.copy) return true;
            }
        }
        return false;
    }

    // A processor's key at a step; empty where it has none there (a cache it
    // does not use, or whose copy is unknown; a place not known).
    std::optional<unsigned> key(const Step &step, std::size_t processor) const {
        const ProcessorPlace &p = info_.processors[processor];
        switch (step.by) {
            case Step::By::package: return p.package;
            case Step::By::die: return p.die;
            case Step::By::core: return p.core;
            case Step::By::cache:
                for (const CacheUse &use : p.caches) {
                    if (use.cache == step.cache) return use.copy;
                }
                return std::nullopt;
            case Step::By::processor: break;
        }
        return std::nullopt;
    }

    std::optional<std::size_t> core_type_of(std::size_t processor) const {
        const auto &name = info_.processors[processor].core_type;
        if (!name) return std::nullopt;
        for (std::size_t t = 0; t < info_.core_types.size(); ++t) {
            if (info_.core_types[t].type == *name) return t;
        }
        return std::nullopt;
    }

    // Puts what step `at` and those after make of `members` into `box`.
    void fill(PictureBox &box, const std::vector<std::size_t> &members, std::size_t at) {
        const Step &step = steps_[at];
        if (step.by == Step::By::processor) {
            for (std::size_t i : members) {
                PictureBox pu;
                pu.kind = Kind::processor;
                pu.title = "#" + std::to_string(info_.processors[i].number);
                pu.apic_id = info_.processors[i].apic_id;
                pu.numbers = {info_.processors[i].number};
                box.children.push_back(pu);
            }
            return;
        }
        // The parts, in the order of their first processor; those without a
        // key stay in this box.
        std::vector<std::pair<std::optional<unsigned>, std::vector<std::size_t>>> parts;
        for (std::size_t i : members) {
            const auto k = key(step, i);
            auto part = std::find_if(parts.begin(), parts.end(), [&](const auto &p) { return p.first == k; });
            if (part == parts.end()) part = parts.insert(parts.end(), {k, {}});
            part->second.push_back(i);
        }
        for (const auto &[k, part] : parts) {
            if (!k) {
                fill(box, part, at + 1);
                continue;
            }
            // A cache or a core that spans the whole of a cache's or core's
            // box is the same box: its label joins the others.
            const bool same_box = part.size() == members.size() && box.kind == Kind::group &&
                                  (step.by == Step::By::cache || step.by == Step::By::core);
            PictureBox child;
            PictureBox &into = same_box ? box : child;
            switch (step.by) {
                case Step::By::package:
                    child.kind = Kind::package;
                    child.name = "Package";
                    child.title = "Package " + std::to_string(*k);
                    break;
                case Step::By::die:
                    child.kind = Kind::die;
                    child.name = "Die";
                    child.title = "Die " + std::to_string(*k);
                    break;
                case Step::By::cache:
                    into.kind = Kind::group;
                    into.cache_labels.push_back(cache_name(info_.caches[step.cache]));
                    into.caches.push_back({step.cache, *k});
                    break;
                case Step::By::core:
                    into.kind = Kind::group;
                    into.core = true;
                    into.name = "Core";
                    into.title = "Core " + std::to_string(*k);
                    into.core_type = core_type_of(part.front());
                    break;
                case Step::By::processor: break;
            }
            fill(into, part, at + 1);
            if (!same_box) box.children.push_back(std::move(child));
        }
    }

    const CpuInfo &info_;
    std::vector<Step> steps_;
};

// What makes two parts the same to the eye: everything but their numbers.
std::string shape(const PictureBox &box) {
    std::string s = std::to_string(static_cast<int>(box.kind)) + (box.core ? "c" : "") +
                    (box.core_type ? std::to_string(*box.core_type) : "-") + "x" + std::to_string(box.repeat) + "[";
    for (const std::string &label : box.cache_labels) s += label + ";";
    for (const PictureBox &child : box.children) s += shape(child) + ",";
    return s + "]";
}

// Takes `other`'s numbers and copies into `kept`, part by part: the two have
// the same shape.
void absorb(PictureBox &kept, const PictureBox &other) {
    kept.caches.insert(kept.caches.end(), other.caches.begin(), other.caches.end());
    kept.numbers.insert(kept.numbers.end(), other.numbers.begin(), other.numbers.end());
    for (std::size_t c = 0; c < kept.children.size(); ++c) absorb(kept.children[c], other.children[c]);
}

// Folds runs of identical siblings among the boxes at `depth` below `box`.
void fold(PictureBox &box, unsigned depth) {
    if (depth > 0) {
        for (PictureBox &child : box.children) fold(child, depth - 1);
        return;
    }
    std::vector<PictureBox> kept;
    std::string run_shape;  // of the run's first part, before it took the others
    for (PictureBox &child : box.children) {
        const std::string child_shape = shape(child);
        if (!kept.empty() && child.kind != Kind::processor && run_shape == child_shape) {
            PictureBox &run = kept.back();
            absorb(run, child);
            ++run.repeat;
            // "Package x 2", "Core x 8": the number of the first alone would
            // mislead. A box of caches alone says it beside its first label.
            if (!run.name.empty()) run.title = run.name + " x " + std::to_string(run.repeat);
        } else {
            kept.push_back(std::move(child));
            run_shape = child_shape;
        }
    }
    box.children = std::move(kept);
}

unsigned depth_of(const PictureBox &box) {
    unsigned deepest = 0;
    for (const PictureBox &child : box.children) deepest = std::max(deepest, depth_of(child) + 1);
    return deepest;
}

}  // namespace

std::size_t processors_drawn(const PictureBox &box) {
    if (box.kind == Kind::processor) return 1;
    std::size_t n = 0;
    for (const PictureBox &child : box.children) n += processors_drawn(child);
    return n;
}

PictureBox machine_picture(const CpuInfo &info, std::size_t most_drawn) {
    PictureBox root = Builder(info).build();
    const unsigned deepest = depth_of(root);
    for (unsigned depth = 0; depth < deepest && processors_drawn(root) > most_drawn; ++depth) fold(root, depth);
    return root;
}

}  // namespace cpuprobe::report
