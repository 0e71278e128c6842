/*
 * Pins down the behaviour of the JSON text helpers: strict parsing of one line, compact output,
 * shortened previews, string lists, text blocks and fallback messages. Fixtures mostly go through
 * the local parse helper, so the helper under test receives a ready Json value, while the line
 * tests feed raw text to parse_json_line. Failure is expected as an empty optional or an empty
 * list. The tests share no state and can run in any order.
 */
#include "agent/bridge/json_text.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace agent {
namespace {

Json parse(const char* text) {
    return Json::parse(text);
}

TEST(JsonLine, ParsesOneTrimmedValueOnly) {
    // Trimming covers more than ASCII blanks: U+3000, the ideographic space, is three bytes in
    // UTF-8 and must go as a whole.
    EXPECT_EQ(parse_json_line(" \u3000{\"a\":1}\r\n"), parse("{\"a\":1}"));
    EXPECT_EQ(parse_json_line("[1]"), parse("[1]"));
    // Blank input, trailing text, a second value and truncated input all fail. The last entry
    // shows that a leading byte order mark is not trimmed as whitespace.
    for (const char* bad : {"", "   ", "{\"a\":1} x", "{\"a\":1}{}", "{\"a\":", "nul", "\xEF\xBB\xBF{}"}) {
        EXPECT_FALSE(parse_json_line(bad)) << bad;
    }
}

TEST(JsonLine, RepeatedKeyKeepsItsPlaceAndLastValue) {
    std::optional<Json> value = parse_json_line(R"({"a":1,"b":2,"a":3})");
    // ASSERT leaves the test here on failure, so the dereference below never touches an empty
    // optional.
    ASSERT_TRUE(value);
    EXPECT_EQ(to_compact_json(*value), R"({"a":3,"b":2})");
}

TEST(JsonLine, DepthLimit) {
    const std::size_t limit = vantorel_core::json_max_nesting;
    std::string at_limit = std::string(limit, '[') + std::string(limit, ']');
    EXPECT_TRUE(parse_json_line(at_limit));
    // One more pair of brackets makes the depth limit + 1, so the limit itself is inclusive.
    std::string beyond = "[" + at_limit + "]";
    EXPECT_FALSE(parse_json_line(beyond));
    EXPECT_FALSE(parse_json_line(std::string(100000, '{') + std::string(100000, '}')));
    // Brackets inside strings do not count.
    EXPECT_TRUE(parse_json_line("[\"" + std::string(1000, '[') + "\\\"\"]"));
}

TEST(JsonPreview, StringsAndValues) {
    EXPECT_EQ(json_value_preview(parse(R"("plain \"q\"")")), "plain \"q\"");
    EXPECT_EQ(json_value_preview(parse(R"({"b":[1,true,null],"a":"é"})")), R"({"b":[1,true,null],"a":"é"})");
    EXPECT_EQ(json_value_preview(parse("12")), "12");
}

TEST(JsonPreview, CutsAtACharacterBoundary) {
    std::string ascii(2001, 'a');
    // The 2000 limit counts bytes of content; the ellipsis comes on top of it.
    EXPECT_EQ(json_value_preview(Json(ascii)), std::string(2000, 'a') + "…");
    EXPECT_EQ(json_value_preview(Json(std::string(2000, 'a'))), std::string(2000, 'a'));
    // Byte 2000 falls inside the two-byte "é" at bytes 1999 and 2000: the cut moves back before it.
    std::string multibyte = std::string(1999, 'a') + "é" + "zz";
    EXPECT_EQ(json_value_preview(Json(multibyte)), std::string(1999, 'a') + "…");
    // A non-string value is cut in its JSON text, quotes included.
    std::string long_array_text = json_value_preview(Json::array({std::string(3000, 'b')}));
    // The opening bracket and quote use 2 of the 2000 bytes, which leaves room for 1998 letters.
    EXPECT_EQ(long_array_text, "[\"" + std::string(1998, 'b') + "…");
}

TEST(JsonStrings, CollectsStringsWithoutLeadingSlashes) {
    // Both slashes of "//review" go, the number is skipped, and "/" stays in the list as an empty
    // string. The slash inside "a/b" is untouched.
    EXPECT_EQ(collect_json_strings(parse(R"(["/compact","//review",3,"init","/","a/b"])")),
              (std::vector<std::string>{"compact", "review", "init", "", "a/b"}));
    EXPECT_TRUE(collect_json_strings(parse(R"([1,null])")).empty());
    EXPECT_TRUE(collect_json_strings(parse(R"("compact")")).empty());
}

TEST(JsonTextBlocks, WalksQualifyingBlocks) {
    Json blocks =
        parse(R"([{"type":"tool_use","text":"no"},{"type":"text","text":7},{"type":"output_text","text":"A"},
                            "loose",{"type":"input_text","text":""},{"text":"untyped"},{"type":"text","text":"B"}])");
    std::size_t position = 0;
    std::vector<std::string> found;
    // Each call moves position past the block it returns, here indexes 2, 4 and 6 of 7. The loop
    // must test the optional, not the string, because the empty text at index 4 is a valid result.
    while (std::optional<std::string> text = next_text_block(blocks, position))
        found.push_back(*text);
    EXPECT_EQ(found, (std::vector<std::string>{"A", "", "B"}));
    EXPECT_EQ(position, blocks.size());
    EXPECT_FALSE(next_text_block(blocks, position));
    std::size_t start = 0;
    EXPECT_FALSE(next_text_block(parse(R"({"type":"text","text":"x"})"), start));
}

TEST(JsonFallbacks, EarlierTextWins) {
    Json value = parse(R"({"message":"m","error":{"code":1},"subtype":"s"})");
    EXPECT_EQ(or_json_message(std::string("earlier"), value), "earlier");
    EXPECT_EQ(or_json_error(std::string("earlier"), value), "earlier");
    EXPECT_EQ(or_json_subtype(std::string("earlier"), value), "earlier");
    EXPECT_EQ(or_json_message(std::nullopt, value), "m");
    // Unlike message and subtype, error may be of a non-string type, and then its compact JSON
    // becomes the text.
    EXPECT_EQ(or_json_error(std::nullopt, value), R"({"code":1})");
    EXPECT_EQ(or_json_subtype(std::nullopt, value), "s");
}

TEST(JsonFallbacks, WrongTypesCountAsMissing) {
    Json value = parse(R"({"message":1,"subtype":["s"]})");
    EXPECT_EQ(or_json_message(std::nullopt, value), std::nullopt);
    EXPECT_EQ(or_json_subtype(std::nullopt, value), std::nullopt);
    EXPECT_EQ(or_json_error(std::nullopt, value), std::nullopt);
    // A null that is present still yields text, whereas the absent key above yields nothing.
    EXPECT_EQ(or_json_error(std::nullopt, parse(R"({"error":null})")), "null");
    EXPECT_EQ(or_json_message(std::nullopt, parse(R"(["message"])")), std::nullopt);
    std::string long_error(2500, 'e');
    EXPECT_EQ(or_json_error(std::nullopt, Json{{"error", long_error}}), std::string(2000, 'e') + "…");
}

}  // namespace
}  // namespace agent
