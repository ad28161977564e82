// The feature constants: every flag decoding can set has exactly one, and
// name and constant map to each other both ways. (That each constant's
// number is its place in the header's list is test_hosts.py's to check.)
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cpuprobe_decode.h"
#include "decode/features/feature_table.h"

namespace cpuprobe_test {
namespace {

TEST(FeatureConstants, EveryFlagTheTableCanSetHasOneConstantAndBackAgain) {
    const cpuprobe::decode::FeatureTable table = cpuprobe::decode::feature_table();
    std::set<std::string> names;
    for (std::size_t i = 0; i < table.count; ++i) names.insert(table.rows[i].name);
    std::set<int> constants;
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        cpuprobe_feature feature{};
        ASSERT_EQ(cpuprobe_feature_from_name(name.c_str(), &feature), CPUPROBE_OK);
        EXPECT_TRUE(constants.insert(feature).second) << "two names, one constant";
        const char *back = nullptr;
        ASSERT_EQ(cpuprobe_feature_name(feature, &back), CPUPROBE_OK);
        EXPECT_EQ(back, name);
    }
    // And no constant names a flag decoding cannot set.
    for (int n = 1;; ++n) {
        const char *name = nullptr;
        if (cpuprobe_feature_name(static_cast<cpuprobe_feature>(n), &name) != CPUPROBE_OK) {
            EXPECT_EQ(static_cast<std::size_t>(n - 1), names.size());
            break;
        }
        EXPECT_EQ(names.count(name), 1u) << name;
    }
}

}  // namespace
}  // namespace cpuprobe_test
