#include "updater/manifest.hpp"

#include <gtest/gtest.h>

#include "updater/update_check.hpp"

namespace updater {
namespace {

constexpr const char* entry_fields = R"("url":"https://dl.example/a.tar.gz","sha256":"ab")";

// Wraps one platform entry into a manifest with the given top-level members.
std::string manifest_with(const std::string& top, const std::string& entry) {
    return "{" + top + R"("platforms":{"linux-x86_64":{)" + entry + "}}}";
}

FetchInterface serving(std::string text) {
    return [text](const std::string&) -> vantorel_core::Result<std::string> { return text; };
}

TEST(Manifest, DecidesWhetherTheListedReleaseIsNewer) {
    const std::string fields = entry_fields;
    struct Case {
        const char* name;
        std::string manifest;
        std::optional<std::string> version;  // none: no update
    } cases[] = {
        {"same version", manifest_with("", fields + R"(,"version":"0.2.85")"), std::nullopt},
        {"next patch", manifest_with("", fields + R"(,"version":"0.2.86")"), "0.2.86"},
        {"two parts", manifest_with("", fields + R"(,"version":"0.3")"), "0.3"},
        {"v prefix", manifest_with("", fields + R"(,"version":"v1.0.0")"), "v1.0.0"},
        {"pre-release", manifest_with("", fields + R"(,"version":"1.0.0-beta.1")"), "1.0.0-beta.1"},
        {"fourth part ignored", manifest_with("", fields + R"(,"version":"0.2.85.9")"), std::nullopt},
        {"older", manifest_with("", fields + R"(,"version":"0.2.9")"), std::nullopt},
        {"top-level version", manifest_with(R"("version":"0.4.0",)", fields), "0.4.0"},
        {"null entry version uses top-level", manifest_with(R"("version":"0.4.1",)", fields + R"(,"version":null)"),
         "0.4.1"},
        {"entry version wins", manifest_with(R"("version":"9.0.0",)", fields + R"(,"version":"0.2.86")"), "0.2.86"},
        {"entry version wins when older", manifest_with(R"("version":"9.0.0",)", fields + R"(,"version":"0.1.0")"),
         std::nullopt},
        {"numeric top-level version ignored", manifest_with(R"("version":1,)", fields), std::nullopt},
        {"fields at top level without platforms",
         R"({"url":"https://dl.example/a","sha256":"ab","version":"9.0.0"})", std::nullopt},
        {"platforms not an object", R"({"version":"9.0.0","platforms":[1]})", std::nullopt},
        {"other platform only", R"({"version":"9.0.0","platforms":{"windows-x86_64":{"url":"u","sha256":"s"}}})",
         std::nullopt},
        {"no download_url", manifest_with(R"("version":"1.0.0",)", fields), "1.0.0"},
        {"null download_url", manifest_with(R"("version":"1.0.0",)", fields + R"(,"download_url":null)"),
         std::nullopt},
        {"numeric url", manifest_with(R"("version":"1.0.0",)", R"("url":5,"sha256":"ab")"), std::nullopt},
        {"missing sha256", manifest_with(R"("version":"1.0.0",)", R"("url":"u")"), std::nullopt},
        {"numeric entry version", manifest_with(R"("version":"1.0.0",)", fields + R"(,"version":2)"), std::nullopt},
        {"unknown keys ignored", manifest_with(R"("x":[1],"version":"1.0.0",)", fields + R"(,"extra":{})"), "1.0.0"},
        {"not JSON", "{\"version\":", std::nullopt},
        {"trailing garbage", manifest_with(R"("version":"1.0.0",)", fields) + "x", std::nullopt},
        {"not an object", "[]", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = check_for_update("0.2.85", "linux-x86_64", "https://dl.example/m.json", serving(c.manifest));
        ASSERT_TRUE(result.ok()) << result.error().message;
        ASSERT_EQ(result.value().has_value(), c.version.has_value());
        if (c.version) {
            EXPECT_EQ(result.value()->version, *c.version);
        }
    }
}

TEST(Manifest, ReadsTheEntryAsWritten) {
    auto info = parse_manifest(
        R"({"version":"0.3.0","platforms":{"linux-x86_64":{"sha256":" AB ","url":"https://dl.example/v.tar.gz",)"
        R"("download_url":"https://dl.example/","version":null}}})",
        "linux-x86_64");
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info.value(), (ReleaseInfo{"0.3.0", Release{"https://dl.example/v.tar.gz", " AB ", "https://dl.example/",
                                                          std::nullopt}}));
}

TEST(Manifest, NamesWhatIsWrong) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"nope", "매니페스트 JSON 파싱 실패"},
        {R"({"platforms":{}})", "플랫폼 linux-x86_64 항목 없음"},
        {R"("text")", "플랫폼 linux-x86_64 항목 없음"},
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
        auto info = parse_manifest(manifest_with(R"("version":"1.0.0","extra":)" + nested(c.depth) + ",",
                                                 R"("url":"https://dl.example/a","sha256":"ab")"),
                                   "linux-x86_64");
        ASSERT_EQ(info.ok(), c.reads);
        if (!c.reads) {
            EXPECT_EQ(info.error().message, "매니페스트 JSON 파싱 실패");
        }
    }
}

}  // namespace
}  // namespace updater
