/*
 * Feeds hand-written manifest texts to the parser and to the update check, without a network. Most
 * cases go through `check_for_update` with a fetch that returns the text directly, so a table row
 * covers parsing, the choice of platform entry and the version comparison together. The remaining
 * tests call `parse_manifest` itself, to see the parsed fields unchanged and to compare error
 * messages word for word. The small builders at the top put one `linux-x86_64` entry into a
 * manifest, which is why the tests ask for that platform key.
 */
#include "updater/manifest.hpp"

#include <gtest/gtest.h>

#include "updater/update_check.hpp"

namespace updater {
namespace {

// The members of an entry without the braces around it, so a case can append more, such as
// `,"version":"0.2.86"`, before the entry is closed.
constexpr const char* entry_fields = R"("url":"https://dl.example/a.tar.gz","sha256":"abababababababababababababababababababababababababababababababab")";

// Wraps one platform entry into a manifest with the given top-level members.
std::string manifest_with(const std::string& top, const std::string& entry) {
    // `top` goes directly in front of `"platforms"`, so it must be empty or end with a comma. With
    // `"version":"0.4.0",` the result starts `{"version":"0.4.0","platforms":{`.
    return "{" + top + R"("platforms":{"linux-x86_64":{)" + entry + "}}}";
}

// The returned fetch ignores the address it is given and answers every call with the same text. It
// holds its own copy, so it stays usable after the argument is gone.
FetchInterface serving(std::string text) {
    return [text](const std::string&) -> vantorel_core::Result<std::string> { return text; };
}

TEST(Manifest, DecidesWhetherTheListedReleaseIsNewer) {
    // A `std::string` is needed here because `+` cannot join two character pointers.
    const std::string fields = entry_fields;
    // What the check answers: an update with its version, "up to date", or a failed check.
    enum class Outcome { update, up_to_date, failed };
    struct Case {
        const char* name;
        std::string manifest;
        Outcome outcome;
        // Read only for `Outcome::update`; the other rows leave it empty.
        std::string version = "";
    } cases[] = {
        {"same version", manifest_with("", fields + R"(,"version":"0.2.85")"), Outcome::up_to_date},
        {"next patch", manifest_with("", fields + R"(,"version":"0.2.86")"), Outcome::update, "0.2.86"},
        {"two parts", manifest_with("", fields + R"(,"version":"0.3")"), Outcome::update, "0.3"},
        {"v prefix", manifest_with("", fields + R"(,"version":"v1.0.0")"), Outcome::update, "v1.0.0"},
        {"pre-release", manifest_with("", fields + R"(,"version":"1.0.0-beta.1")"), Outcome::update, "1.0.0-beta.1"},
        {"fourth part ignored", manifest_with("", fields + R"(,"version":"0.2.85.9")"), Outcome::up_to_date},
        {"older", manifest_with("", fields + R"(,"version":"0.2.9")"), Outcome::up_to_date},
        {"top-level version", manifest_with(R"("version":"0.4.0",)", fields), Outcome::update, "0.4.0"},
        {"null entry version uses top-level", manifest_with(R"("version":"0.4.1",)", fields + R"(,"version":null)"),
         Outcome::update, "0.4.1"},
        {"entry version wins", manifest_with(R"("version":"9.0.0",)", fields + R"(,"version":"0.2.86")"),
         Outcome::update, "0.2.86"},
        {"entry version wins when older", manifest_with(R"("version":"9.0.0",)", fields + R"(,"version":"0.1.0")"),
         Outcome::up_to_date},
        {"numeric top-level version", manifest_with(R"("version":1,)", fields), Outcome::failed},
        {"fields at top level without platforms",
         R"({"url":"https://dl.example/a","sha256":"ab","version":"9.0.0"})", Outcome::failed},
        {"platforms not an object", R"({"version":"9.0.0","platforms":[1]})", Outcome::failed},
        {"other platform only", R"({"version":"9.0.0","platforms":{"windows-x86_64":{"url":"u","sha256":"s"}}})",
         Outcome::up_to_date},
        {"no download_url", manifest_with(R"("version":"1.0.0",)", fields), Outcome::update, "1.0.0"},
        {"null download_url", manifest_with(R"("version":"1.0.0",)", fields + R"(,"download_url":null)"),
         Outcome::failed},
        {"numeric url", manifest_with(R"("version":"1.0.0",)", R"("url":5,"sha256":"ab")"), Outcome::failed},
        {"missing sha256", manifest_with(R"("version":"1.0.0",)", R"("url":"u")"), Outcome::failed},
        {"numeric entry version", manifest_with(R"("version":"1.0.0",)", fields + R"(,"version":2)"),
         Outcome::failed},
        {"unknown keys ignored", manifest_with(R"("x":[1],"version":"1.0.0",)", fields + R"(,"extra":{})"),
         Outcome::update, "1.0.0"},
        {"not JSON", "{\"version\":", Outcome::failed},
        {"a portal's page", "<html><body>Sign in to the network</body></html>", Outcome::failed},
        {"empty body", "", Outcome::failed},
        {"trailing garbage", manifest_with(R"("version":"1.0.0",)", fields) + "x", Outcome::failed},
        {"not an object", "[]", Outcome::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = check_for_update("0.2.85", "linux-x86_64", "https://dl.example/m.json", serving(c.manifest));
        switch (c.outcome) {
        case Outcome::failed:
            EXPECT_FALSE(result.ok());
            // `EXPECT_FALSE` lets the test go on after a mismatch, so the error is read only when
            // there is one.
            if (!result.ok()) {
                EXPECT_FALSE(result.error().message.empty());
            }
            break;
        case Outcome::up_to_date:
            // A fatal assertion keeps `value()` from being called on a failed result. It leaves
            // the whole test, so later rows are not run.
            ASSERT_TRUE(result.ok()) << result.error().message;
            // Success without a value means "nothing to install", which also covers a manifest
            // that lists only another platform.
            EXPECT_FALSE(result.value().has_value());
            break;
        case Outcome::update:
            ASSERT_TRUE(result.ok()) << result.error().message;
            ASSERT_TRUE(result.value().has_value());
            // The version is reported as the manifest spells it: "v1.0.0" keeps its prefix and
            // "0.3" is not filled up to three parts.
            EXPECT_EQ(result.value()->version, c.version);
            break;
        }
    }
}

// Parsing neither trims nor judges the digest: " AB " comes back with its spaces. The null entry
// version stays empty in the release, while the top-level "0.3.0" becomes the version of the
// result.
TEST(Manifest, ReadsTheEntryAsWritten) {
    auto info = parse_manifest(
        R"({"version":"0.3.0","platforms":{"linux-x86_64":{"sha256":" AB ","url":"https://dl.example/v.tar.gz",)"
        R"("download_url":"https://dl.example/","version":null}}})",
        "linux-x86_64");
    ASSERT_TRUE(info.ok());
    ASSERT_TRUE(info.value().has_value());
    // The extra parentheses keep the preprocessor from splitting the braced initialiser at its
    // commas into further macro arguments.
    EXPECT_EQ(*info.value(), (ReleaseInfo{"0.3.0", Release{"https://dl.example/v.tar.gz", " AB ", "https://dl.example/",
                                                          std::nullopt}}));
}

// The rows follow the stages of reading: text that is not JSON, JSON without a usable `platforms`
// object, a malformed platform entry, and last a sound entry with no version at either level.
// Messages are compared in full, so rewording one in the parser means changing it here too.
TEST(Manifest, NamesWhatIsWrong) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"nope", "매니페스트 JSON 파싱 실패"},
        {R"({"version":"1.0.0"})", "매니페스트 형식 오류"},
        {R"("text")", "매니페스트 형식 오류"},
        {manifest_with("", R"("url":"u","sha256":"s","download_url":null)"), "플랫폼 릴리스 파싱 실패"},
        {R"({"platforms":{"linux-x86_64":"u"}})", "플랫폼 릴리스 파싱 실패"},
        {manifest_with("", R"("url":"u","sha256":"s")"), "매니페스트에 version 없음(top-level/플랫폼 모두)"},
    };
    for (const Case& c : cases) {
        auto info = parse_manifest(c.text, "linux-x86_64");
        ASSERT_FALSE(info.ok()) << c.text;
        EXPECT_EQ(info.error().message, c.message) << c.text;
    }
}

// The download host is not trusted: an extra member nested far deeper than any manifest needs is refused
// as invalid JSON instead of being built (copying or freeing it would recurse once per level).
TEST(Manifest, RefusesNestingTooDeepToHoldSafely) {
    // The brackets are balanced, depth 3 giving `[[[]]]`, so the text is well-formed JSON and
    // depth alone can be the reason for refusing it.
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    struct Case {
        const char* name;
        std::size_t depth;
        bool reads;
    } cases[] = {
        {"shallow extra member", 50, true},
        {"hostile depth", 100000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The array is the value of an extra top-level member that the parser has no use for; the
        // comma after it joins it to `platforms`.
        auto info = parse_manifest(manifest_with(R"("version":"1.0.0","extra":)" + nested(c.depth) + ",",
                                                 R"("url":"https://dl.example/a","sha256":"ab")"),
                                   "linux-x86_64");
        // The two depths lie far apart, so the exact limit is not fixed here: 50 levels must be
        // read and 100000 refused.
        ASSERT_EQ(info.ok(), c.reads);
        if (!c.reads) {
            EXPECT_EQ(info.error().message, "매니페스트 JSON 파싱 실패");
        }
    }
}

}  // namespace
}  // namespace updater
