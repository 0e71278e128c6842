/*
 * Checks how version texts become three numbers, which texts count as versions at all, and how the
 * numbers compare. `parse_version` gives a result for every text in the tables and puts 0 for a
 * part it cannot read, so `is_readable_version` is needed to tell a real 0 from a failed reading.
 */
#include "updater/version.hpp"

#include <gtest/gtest.h>

namespace updater {
namespace {

// Parts fail separately: "1.x.3" keeps 1 and 3. A capital V is not removed as a prefix, so "V1.2"
// gives 0.2.0.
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

// The texts that `parse_version` reads only by counting what it cannot read as 0 are no version.
TEST(ParseVersion, TellsAVersionFromTextItOnlyReadsAsZero) {
    // "0.2.85.x" is readable because nothing after the third part counts.
    struct Case {
        const char* text;
        bool readable;
    } cases[] = {
        {"1", true},           {"0.0.0", true},        {"v0.2.85", true},       {"  v0.3.1\t\n", true},
        {"1.2.3+build.7", true}, {"1.0.0-beta.1", true}, {"0.2.85.9", true},     {"0.2.85.x", true},
        {"18446744073709551615.0.1", true},
        {"", false},           {"latest", false},      {"abc", false},          {"V1.2", false},
        {"1.x.3", false},      {"1..3", false},        {"1.2.", false},         {" 1 .2.3", false},
        {"-1.2.3", false},     {"18446744073709551616", false}, {"1.18446744073709551616.1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_readable_version(c.text), c.readable) << '"' << c.text << '"';
}

// Parts compare as numbers: 1.2.9 is below 1.10.0 because 2 < 10. A pre-release suffix does not
// affect the order.
TEST(ParseVersion, ComparesMajorThenMinorThenPatch) {
    EXPECT_LT(parse_version("0.9.99"), parse_version("1.0.0"));
    EXPECT_LT(parse_version("1.2.9"), parse_version("1.10.0"));
    EXPECT_LT(parse_version("0.2.85"), parse_version("0.2.86"));
    EXPECT_EQ(parse_version("v0.2.85"), parse_version("0.2.85-rc.1"));
}

}  // namespace
}  // namespace updater
