/*
 * Checks how lines of the Codex stream become events, and how the overrides that register the
 * program as an MCP server are written. Recorded streams are replayed through the parser and
 * compared with their expected events, while single lines test what is logged for payloads it does
 * not handle. The overrides are checked both as exact text and by reading them back with a TOML
 * parser, so quoting mistakes show even where the text looks plausible.
 */
#include "agent/bridge/codex_stream.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <toml++/toml.h>

#include <string>

#include "event_dump.hpp"

namespace agent {
namespace {

using testing::expect_scenario;

class CodexScenario : public ::testing::TestWithParam<const char*> {};

// The parameter is the recording's bare name: "exec_items" becomes "cli/codex/exec_items.stream".
TEST_P(CodexScenario, RecordedLinesGiveExactEvents) {
    expect_scenario(std::string("cli/codex/") + GetParam() + ".stream", parse_codex_event);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CodexScenario,
                         ::testing::Values("exec_startup", "exec_items", "exec_failures", "session_records",
                                           "compaction", "malformed"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The name becomes part of the test's name, where GoogleTest takes
                             // only letters, digits and underscores; a recording added here must
                             // keep to that.
                             return std::string(info.param);
                         });

TEST(CodexStream, UnhandledPayloadTypesAreLoggedAtInfo) {
    {
        testing::LogRecorder log;
        EXPECT_TRUE(parse_codex_event(R"({"type":"event_msg","payload":{"type":"token_count"}})").empty());
        EXPECT_TRUE(
            parse_codex_event(R"({"type":"response_item","payload":{"type":"ghost_snapshot"}})").empty());
        // An unhandled top-level type gives no events either, but also no log line, so the list
        // below has two entries for three calls.
        EXPECT_TRUE(parse_codex_event(R"({"type":"turn_context","payload":{"type":"x"}})").empty());
        EXPECT_EQ(log.lines(), (std::vector<std::string>{
                                   "info agent::bridge [Codex] 미처리 event_msg type=token_count",
                                   "info agent::bridge [Codex] 미처리 response_item type=ghost_snapshot"}));
    }
    // The inner block has ended the first recorder by now. This one starts at Warn, so the same
    // input must leave it empty.
    testing::LogRecorder quiet(vantorel_core::log::Level::Warn);
    EXPECT_TRUE(parse_codex_event(R"({"type":"event_msg","payload":{"type":"token_count"}})").empty());
    EXPECT_TRUE(quiet.lines().empty());
}

TEST(CodexMcpOverrides, PlainPathKeepsTheSingleQuotedForm) {
    EXPECT_EQ(codex_mcp_overrides("/opt/Vantorel/vantorel"),
              (std::vector<std::string>{"-c", "mcp_servers.vantorel.command='/opt/Vantorel/vantorel'", "-c",
                                        "mcp_servers.vantorel.args=[\"--mcp-serve\"]"}));
    // A TOML literal string, in single quotes, takes backslashes as they are, so a Windows path
    // needs no escaping.
    EXPECT_EQ(codex_mcp_overrides("C:\\Program Files\\Vantorel\\vantorel.exe")[1],
              "mcp_servers.vantorel.command='C:\\Program Files\\Vantorel\\vantorel.exe'");
}

TEST(CodexMcpOverrides, PathWithAQuoteBecomesAnEscapedBasicString) {
    EXPECT_EQ(codex_mcp_overrides("/home/o'neil/vantorel")[1],
              "mcp_servers.vantorel.command=\"/home/o'neil/vantorel\"");
    EXPECT_EQ(codex_mcp_overrides("/a\\b'\"c\td\x7f")[1],
              "mcp_servers.vantorel.command=\"/a\\\\b'\\\"c\\td\\u007F\"");
}

// Every override must read back, as TOML, to exactly one string: the path given.
TEST(CodexMcpOverrides, AnyPathReadsBackAsOneTomlValue) {
    for (std::string path :
         {std::string("/opt/vantorel"), std::string("/home/o'neil/bin/vantorel"),
          std::string("/x/'; rm -rf ~; echo '/v"), std::string("C:\\Users\\Ann\\\"q\"\\v.exe"),
          std::string("/tmp/new\nline/\x01v"), std::string("/한글/経路/vantorel")}) {
        std::vector<std::string> overrides = codex_mcp_overrides(path);
        ASSERT_EQ(overrides.size(), 4u);
        toml::table command;
        ASSERT_NO_THROW(command = toml::parse(overrides[1])) << overrides[1];
        EXPECT_EQ(command.at_path("mcp_servers.vantorel.command").value<std::string>(), path) << overrides[1];
        // A path that broke out of its quotes could still leave a valid command value but add a
        // second top-level key; the size rules that out.
        EXPECT_EQ(command.size(), 1u);
        toml::table args;
        ASSERT_NO_THROW(args = toml::parse(overrides[3]));
        const toml::array* list = args.at_path("mcp_servers.vantorel.args").as_array();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->size(), 1u);
        EXPECT_EQ(list->at(0).value<std::string>(), "--mcp-serve");
    }
}

TEST(CodexJson, FirstNonEmptyString) {
    // The order of the wanted keys decides, not the order in the object. Command is empty and
    // query is a number, so both are passed over and text wins before path is reached.
    vantorel_core::Json item = {{"command", ""}, {"query", 7}, {"text", "t"}, {"path", "p"}};
    EXPECT_EQ(first_nonempty_json_str(item, {"command", "query", "text", "path"}), "t");
    EXPECT_EQ(first_nonempty_json_str(item, {"command", "query"}), std::nullopt);
    // In an array "text" is an element and not a key, so there is no value to find.
    EXPECT_EQ(first_nonempty_json_str(vantorel_core::Json::array({"text"}), {"text"}), std::nullopt);
}

}  // namespace
}  // namespace agent
