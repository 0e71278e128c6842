#include "updater/version.hpp"

#include <gtest/gtest.h>

namespace updater {
namespace {

TEST(ParseVersion, ReducesTextToTriple) {
    struct Case {
        const char* text;
        VersionTriple expected;
    } cases[] = {
        {"", {0, 0, 0}},
        {"abc", {0, 0, 0}},
        {"V1.2", {0, 2, 0}},
        {"1.x.3", {1, 0, 3}},
        {"  v0.3.1\t\n", {0, 3, 1}},
        {"vv1.2", {1, 2, 0}},
        {"1.2.3+build.7", {1, 2, 3}},
        {"1.0.0-beta.1", {1, 0, 0}},
        {"0.2.85.9", {0, 2, 85}},
        {"1..3", {1, 0, 3}},
        {"1.2.", {1, 2, 0}},
        {" 1 .2.3", {0, 2, 3}},
        {"18446744073709551615.18446744073709551616.1", {18446744073709551615ULL, 0, 1}},
        {"-1.2.3", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        VersionTriple got = parse_version(c.text);
        EXPECT_EQ(got, c.expected) << '"' << c.text << "\" gave " << got.major << '.' << got.minor << '.' << got.patch;
    }
}

TEST(ParseVersion, ComparesMajorThenMinorThenPatch) {
    EXPECT_LT(parse_version("0.9.99"), parse_version("1.0.0"));
    EXPECT_LT(parse_version("1.2.9"), parse_version("1.10.0"));
    EXPECT_LT(parse_version("0.2.85"), parse_version("0.2.86"));
    EXPECT_EQ(parse_version("v0.2.85"), parse_version("0.2.85-rc.1"));
}

}  // namespace
}  // namespace updater
