/*
 * Checks how tool calls end when the name or the arguments are not what a tool expects. The
 * executor tests build a fresh ToolProject, send Json through its call method and compare the
 * whole ToolOutput, text and error flag together. The ToolArguments tests check the argument
 * readers directly, and these explain the executor's results: a value of the wrong type reads as
 * absent, so the call ends in a missing-argument failure or goes on with the default.
 */
#include "agent/tools/tool_executor.hpp"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "agent/tools/tool_arguments.hpp"
#include "tool_test_support.hpp"

namespace agent {
namespace {

TEST(ToolExecutor, NamesOutsideTheCatalogAreUnknown) {
    test::ToolProject project;
    // Names are matched byte for byte: a capital, a trailing space and the empty name fail alike,
    // and the message repeats the name as sent.
    for (const char* name : {"Read_file", "read_file ", "read", "", "bash2"})
        EXPECT_EQ(project.call(name, Json::object()), ToolOutput::failure(fmt::format("알 수 없는 툴: {}", name)));
}

struct IntegerCase {
    const char* json;
    std::optional<std::uint64_t> expected;
};

TEST(ToolArguments, IntegersAreReadStrictly) {
    // 2.0 and 1e3 are whole in value but parse as floating point, so they count as no integer.
    const IntegerCase cases[] = {
        {R"({"n": 5})", 5},           {R"({"n": 0})", 0},
        {R"({"n": 18446744073709551615})", 18446744073709551615ULL},
        {R"({"n": 18446744073709551616})", std::nullopt},  // past 64 bits
        {R"({"n": -1})", std::nullopt},   {R"({"n": 2.0})", std::nullopt},  {R"({"n": 2.5})", std::nullopt},
        {R"({"n": 1e3})", std::nullopt},  {R"({"n": "5"})", std::nullopt},  {R"({"n": true})", std::nullopt},
        {R"({"n": null})", std::nullopt}, {R"({"m": 5})", std::nullopt},    {R"([5])", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(integer_argument(Json::parse(c.json), "n"), c.expected) << c.json;
}

TEST(ToolArguments, TextsAndBooleansAreReadStrictly) {
    const Json arguments = Json::parse(R"({"s": "x", "n": 5, "t": true, "f": false, "ts": "true"})");
    ASSERT_NE(text_argument(arguments, "s"), nullptr);
    EXPECT_EQ(*text_argument(arguments, "s"), "x");
    EXPECT_EQ(text_argument(arguments, "n"), nullptr);
    // A bare string and, below, a null hold no keys, so the readers give null or false for them.
    EXPECT_EQ(text_argument(Json::parse(R"("s")"), "s"), nullptr);
    EXPECT_TRUE(bool_argument(arguments, "t"));
    EXPECT_FALSE(bool_argument(arguments, "f"));
    EXPECT_FALSE(bool_argument(arguments, "ts"));
    EXPECT_FALSE(bool_argument(Json(nullptr), "t"));
}

TEST(ToolExecutor, ArgumentsThatAreNoObjectCountAsAbsent) {
    test::ToolProject project;
    for (const Json& arguments : {Json(nullptr), Json::array({"a.txt"}), Json("a.txt"), Json(3)}) {
        EXPECT_EQ(project.call("read_file", arguments), ToolOutput::failure("path 누락"));
        EXPECT_EQ(project.call("write_file", arguments), ToolOutput::failure("path/content 누락"));
        EXPECT_EQ(project.call("bash", arguments), ToolOutput::failure("command 누락"));
        EXPECT_EQ(project.call("grep", arguments), ToolOutput::failure("pattern 누락"));
        EXPECT_EQ(project.call("glob", arguments), ToolOutput::failure("pattern 누락"));
    }
}

TEST(ToolExecutor, WrongTypedOffsetReadsFromLineOne) {
    test::ToolProject project;
    project.write("a.txt", "one\ntwo\n");
    for (const char* offset : {R"("2")", "-2", "2.5"}) {
        // The offset is pasted in as raw JSON, so the first row is a text and the others are
        // numbers.
        const Json arguments = Json::parse(std::string(R"({"path":"a.txt","offset":)") + offset + "}");
        EXPECT_EQ(project.call("read_file", arguments), ToolOutput::success("1\tone\n2\ttwo\n")) << offset;
    }
}

TEST(ToolExecutor, ReplaceAllAsTextIsFalse) {
    test::ToolProject project;
    project.write("a.txt", "x x");
    // The text "true" reads as false, so two matches of x refuse the edit.
    const auto result = project.call(
        "edit_file", Json::parse(R"({"path":"a.txt","old_string":"x","new_string":"y","replace_all":"true"})"));
    EXPECT_EQ(result, ToolOutput::failure("old_string 이 2곳 매치 — 더 구체적 문맥 또는 replace_all:true"));
}

}  // namespace
}  // namespace agent
