// The one way the tests hold decoded caches and hybrid core types against
// what they expect: the caches in order, each by its level and type and any
// of its other fields; a core type by any of its fields, its caches as
// above. A field left out is not checked; std::nullopt expects it empty.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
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
    // A name, as a literal.
    template <typename U = T, typename = std::enable_if_t<std::is_same_v<U, std::string>>>
    Expect(const char *value) : checked_(true), value_(std::string(value)) {}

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

template <typename T>
void check_field(const char *name, const std::optional<T> &actual, const Expect<T> &expected) {
    if (expected.checked()) {
        EXPECT_EQ(actual, expected.value()) << name;
    }
}

inline void expect_caches(const std::vector<cpuprobe::Cache> &caches, const std::vector<ExpectedCache> &expected) {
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

// The caches of a core type, as expect_caches takes them; `{}` does not
// check them.
class ExpectedCaches {
public:
    ExpectedCaches() = default;
    ExpectedCaches(std::initializer_list<ExpectedCache> caches) : checked_(true), caches_(caches) {}

    bool checked() const { return checked_; }
    const std::vector<ExpectedCache> &caches() const { return caches_; }

private:
    bool checked_ = false;
    std::vector<ExpectedCache> caches_;
};

// {type, cores, logical_processors, topology_basis, caches}, as far as
// given; `{}` skips a field.
struct ExpectedCoreType {
    Expect<std::string> type = {};
    Expect<unsigned> cores = {}, logical_processors = {};
    Expect<cpuprobe::TopologyBasis> topology_basis = {};
    ExpectedCaches caches = {};
};

inline void expect_core_type(const cpuprobe::CoreType &core_type, const ExpectedCoreType &expected) {
    SCOPED_TRACE("core type " + core_type.type);
    check_field("type", std::optional<std::string>(core_type.type), expected.type);
    check_field("cores", core_type.cores, expected.cores);
    check_field("logical_processors", core_type.logical_processors, expected.logical_processors);
    check_field("topology_basis", core_type.topology_basis, expected.topology_basis);
    if (expected.caches.checked()) expect_caches(core_type.caches, expected.caches.caches());
}

}  // namespace cpuprobe_test
