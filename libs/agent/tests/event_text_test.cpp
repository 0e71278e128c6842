/*
 * Checks the helper that shortens long tool output and the one that finds a string field in tool
 * input. The truncation tests build a text, cut it in place and compare what follows the marker
 * with the original. The field tests hand over the parse result together with the raw text,
 * because input cut off in the middle of its JSON can be answered only from the raw text.
 */
#include "agent/bridge/event_text.hpp"

#include <gtest/gtest.h>

#include "base/utf8.hpp"

namespace agent {
namespace {

TEST(TruncateToolOutput, MarkerIsSeventyEightBytesAndShortTextsStay) {
    EXPECT_EQ(kOutputCutMarker.size(), 78u);
    // The last size is the limit itself: a text of exactly that many bytes is left whole.
    for (std::size_t size : {std::size_t{0}, std::size_t{100}, kPaneMessageMaxBytes}) {
        std::string text(size, 'a');
        truncate_tool_output(text);
        EXPECT_EQ(text.size(), size);
    }
}

TEST(TruncateToolOutput, LongTextKeepsItsTailFromALineStart) {
    // 40000 bytes of 99-byte lines: the kept tail starts right after a line feed.
    std::string text;
    while (text.size() < 40000) text += std::string(98, 'x') + "\n";
    // The loop stops at 405 lines, which is 40095 bytes. The resize leaves 404 whole lines (39996
    // bytes) and four bytes of the next, so the text does not end in a feed.
    text.resize(40000);
    const std::string original = text;
    truncate_tool_output(text);
    ASSERT_TRUE(text.starts_with(kOutputCutMarker));
    const std::string tail = text.substr(kOutputCutMarker.size());
    EXPECT_LE(tail.size(), kPaneMessageTailBytes);
    EXPECT_LE(text.size(), kPaneMessageMaxBytes);
    EXPECT_TRUE(original.ends_with(tail));
    // The byte just before the kept tail must be a feed, which proves that the tail begins a line.
    EXPECT_EQ(original[original.size() - tail.size() - 1], '\n');
}

TEST(TruncateToolOutput, WithoutLineFeedTheCutLandsOnACharacterBoundary) {
    // Three-byte characters: the raw cut position falls inside one and moves forward to the next boundary.
    std::string text;
    while (text.size() < 33000) text += "가";
    // 11000 characters of three bytes and this one make 33001 bytes. The z also shows that the
    // very end survives.
    text += "z";
    truncate_tool_output(text);
    ASSERT_TRUE(text.starts_with(kOutputCutMarker));
    const std::string tail = text.substr(kOutputCutMarker.size());
    EXPECT_TRUE(vantorel_core::is_valid_utf8(tail));
    EXPECT_TRUE(tail.ends_with("가z"));
    EXPECT_LE(tail.size(), kPaneMessageTailBytes);
    // Moving forward to a character boundary can skip at most two bytes of a three-byte character,
    // so the tail may fall short of its limit by no more than that.
    EXPECT_GE(tail.size(), kPaneMessageTailBytes - 2);
}

TEST(TruncateToolOutput, CutTwiceStaysBounded) {
    std::string text(50000, 'q');
    truncate_tool_output(text);
    // The text now starts with the marker of the first cut and has grown past the limit again, as
    // happens when output is appended in pieces.
    text += std::string(20000, 'r');
    truncate_tool_output(text);
    EXPECT_TRUE(text.starts_with(kOutputCutMarker));
    EXPECT_LE(text.size(), kPaneMessageMaxBytes);
    EXPECT_TRUE(text.ends_with(std::string(20000, 'r')));
}

struct FieldCase {
    const char* name;
    std::string raw;
    const char* key;
    std::optional<std::string> expected;
};

TEST(JsonStringField, ParsedValueFirstThenRawScan) {
    const std::vector<FieldCase> cases = {
        {"parsed string", R"({"command":"ls -la"})", "command", "ls -la"},
        {"parsed escapes decoded by the parser", R"({"command":"a\nb"})", "command", "a\nb"},
        {"parsed non-string falls back to raw, which has no quoted value", R"({"command":5})", "command",
         std::nullopt},
        {"missing key", R"({"other":"x"})", "command", std::nullopt},
        {"cut inside the value", R"({"command":"npm te)", "command", "npm te"},
        {"raw escapes", R"({"command":"a\tb\nc\"d\\e)", "command", "a\tb\nc\"d\\e"},
        {"white space before the value", "{\"path\" :  \t\"src/x\"", "path", "src/x"},
        {"only an opening quote", R"({"command":")", "command", std::nullopt},
        {"ends right after a backslash with text read", R"({"command":"ab\)", "command", "ab"},
        {"ends right after a lone backslash", R"({"command":"\)", "command", std::nullopt},
        {"value not a string", R"({"command": [1, "x"])", "command", std::nullopt},
        {"no colon after the key", R"({"command")", "command", std::nullopt},
        {"not JSON at all", R"(say "command": "hi" please)", "command", "hi"},
    };
    // The same raw text feeds both arguments. Reading nothing before the input ends counts as no
    // value, while text read before a cut or a dangling backslash is returned: "ab" followed by a
    // lone backslash gives ab.
    for (const FieldCase& c : cases) {
        EXPECT_EQ(json_string_field(parse_json_line(c.raw), c.raw, c.key), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace agent
