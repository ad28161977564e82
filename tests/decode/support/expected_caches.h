// The one way the tests hold decoded caches against what they expect: the
// caches in order, each by its level and type and any of its other fields.
// A field left out is not checked; std::nullopt expects it empty.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "cpu_info_text.h"

namespace cpuprobe_test {

template <typename T>
class Expect {
public:
    Expect() = default;                                                // not checked
    Expect(T value) : checked_(true), value_(value) {}                 // this value
    Expect(std::nullopt_t) : checked_(true) {}                         // empty
    Expect(std::optional<T> value) : checked_(true), value_(value) {}  // either, as given

    bool checked() const { return checked_; }
    const std::optional<T> &value() const { return value_; }

private:
    bool checked_ = false;
    std::optional<T> value_;
};

// The cache types as the tables of expected caches write them.
constexpr auto D = cpuprobe::CacheType::data, I = cpuprobe::CacheType::instruction, U = cpuprobe::CacheType::unified;

// {level, type, size_kb, ways, line_bytes, shared_by, instances}, as far as
// given; `{}` skips a field.
struct ExpectedCache {
    unsigned level = 0;
    cpuprobe::CacheType type = cpuprobe::CacheType::unified;
    Expect<uint64_t> size_kb = {};
    Expect<unsigned> ways = {}, line_bytes = {}, shared_by = {}, instances = {};
};

// Only who shares the cache: shared_by and instances.
inline ExpectedCache shared(unsigned level, cpuprobe::CacheType type, Expect<unsigned> shared_by,
                            Expect<unsigned> instances) {
    return {level, type, {}, {}, {}, shared_by, instances};
}

inline void check_field(const char *name, const std::optional<unsigned> &actual, const Expect<unsigned> &expected) {
    if (expected.checked()) {
        EXPECT_EQ(actual, expected.value()) << name;
    }
}

inline void expect_caches(const std::vector<cpuprobe::Cache> &caches, std::initializer_list<ExpectedCache> expected) {
    std::string all;
    for (const auto &c : caches) all += "\n  " + describe(c);
    ASSERT_EQ(caches.size(), expected.size()) << "caches:" << all;
    std::size_t i = 0;
    for (const ExpectedCache &e : expected) {
        const cpuprobe::Cache &c = caches[i++];
        SCOPED_TRACE(describe(c));
        EXPECT_EQ(c.level, e.level);
        EXPECT_EQ(c.type, e.type);
        if (e.size_kb.value()) {
            EXPECT_EQ(c.size_bytes, *e.size_kb.value() * 1024);
        }
        check_field("ways", c.ways, e.ways);
        check_field("line_bytes", c.line_bytes, e.line_bytes);
        check_field("shared_by", c.shared_by, e.shared_by);
        check_field("instances", c.instances, e.instances);
    }
}

}  // namespace cpuprobe_test
