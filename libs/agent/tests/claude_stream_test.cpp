/*
 * Checks both directions of the line protocol of the Claude CLI: parse_claude_event turns one JSON
 * line into bridge events, and the builders turn text, images, permission answers and mode changes
 * into lines to send. Recorded streams cover whole scenarios, while the single tests cover depth,
 * broken UTF-8 and long tool input. User and control lines are compared as exact text, so a change
 * in key order or escaping fails here even if the JSON means the same.
 */
#include "agent/bridge/claude_stream.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "agent/bridge/cli_permission.hpp"
#include "event_dump.hpp"
#include "testing/temp_dir.hpp"

namespace agent {
namespace {

using testing::dump_events;
using testing::expect_scenario;

class ClaudeScenario : public ::testing::TestWithParam<const char*> {};

// The parameter becomes part of the path, so "thinking" reads cli/claude/thinking.stream. A new
// scenario needs both the fixture and its name in the list below.
TEST_P(ClaudeScenario, RecordedLinesGiveExactEvents) {
    expect_scenario(std::string("cli/claude/") + GetParam() + ".stream", parse_claude_event);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ClaudeScenario,
                         ::testing::Values("startup", "text_deltas", "thinking", "tool_use_and_results",
                                           "permission_request", "ask_user_question", "compaction", "result",
                                           "malformed"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The scenario name becomes the test name, for which GoogleTest
                             // accepts only letters, digits and underscores.
                             return std::string(info.param);
                         });

// The long line is well-formed JSON, so its depth alone makes the parser return no events, not
// even the TurnEnd that the same line gives with few levels.
TEST(ClaudeStream, LinesNestedTooDeeplyGiveNothing) {
    std::string nested(100000, '[');
    std::string line =
        R"({"type":"result","is_error":true,"errors":)" + nested + std::string(100000, ']') + "}";
    EXPECT_TRUE(parse_claude_event(line).empty());

    // Few levels pass, and the TurnEnd message is then the whole errors value as JSON text, with
    // all three brackets.
    std::string shallow = R"({"type":"result","is_error":true,"errors":[[["x"]]]})";
    EXPECT_EQ(dump_events(parse_claude_event(shallow)), "TurnEnd \"[[[\\\"x\\\"]]]\"\n");
}

TEST(ClaudeStream, InvalidUtf8IsReadWithReplacementCharacters) {
    // The literal is split after \xFF because a hex escape takes in every hex digit that follows,
    // and b is one. The byte FF cannot occur in UTF-8; it is read as U+FFFD, whose bytes are EF BF
    // BD, and the letters around it are kept.
    std::string line =
        "{\"type\":\"stream_event\",\"event\":{\"delta\":{\"type\":\"text_delta\",\"text\":\"a\xFF"
        "b\"}}}";
    EXPECT_EQ(dump_events(parse_claude_event(line)),
              "TextDelta \"a\xEF\xBF\xBD"
              "b\"\n");
}

TEST(ClaudeStream, ToolInputPreviewIsCutButPermissionKeepsTheWholeInput) {
    std::string content(5000, 'x');
    // A character outside ASCII at the far end must also come back whole in the answer, well past
    // the place where the preview is cut.
    content += "é";
    vantorel_core::Json input = {{"file_path", "/p/big.txt"}, {"content", content}};
    vantorel_core::Json line = {
        {"type", "control_request"},
        {"request_id", "req_big"},
        {"request", {{"subtype", "can_use_tool"}, {"tool_name", "Write"}, {"input", input}}}};
    BridgeEvents events = parse_claude_event(line.dump());
    ASSERT_EQ(events.size(), 1u);
    const auto* request = events[0].get_if<BridgeEvent::PermissionRequest>();
    ASSERT_NE(request, nullptr);
    // The preview keeps 2000 bytes of the input and adds an ellipsis, which takes three bytes in
    // UTF-8, so its size is 2003.
    EXPECT_EQ(request->input.size(), 2000u + std::string("…").size());
    EXPECT_EQ(request->input.substr(2000), "…");
    EXPECT_EQ(request->input_json, input.dump());

    // The answer sends the input back as updatedInput, so it needs the uncut input_json; the
    // shortened preview could not give the 5000 characters back.
    std::string answer = claude_allow_response(*request);
    // Messages are separated by newlines, so an answer without one would not be complete for the
    // reader. ASSERT stops the test before the text is parsed.
    ASSERT_EQ(answer.back(), '\n');
    vantorel_core::Json parsed = vantorel_core::Json::parse(answer);
    EXPECT_EQ(parsed["response"]["response"]["updatedInput"], input);
    EXPECT_EQ(parsed["response"]["request_id"], "req_big");
}

TEST(ClaudeInputLines, TextLine) {
    EXPECT_EQ(build_claude_text_line("hi \"there\"\n"),
              "{\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":\"hi \\\"there\\\"\\n\"}}\n");
    EXPECT_EQ(build_claude_user_line("한글", {}),
              "{\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":\"한글\"}}\n");
}

TEST(ClaudeInputLines, UserLineWithImages) {
    testing_support::TempDir dir;
    // The three files cover each base64 padding: 4 bytes end in "==", 3 bytes need none and 2
    // bytes end in "=". Their endings mix upper and lower case, which must not change the media
    // type.
    testing_support::write_file(dir / "shot.PNG", std::string("\x89PNG", 4));
    testing_support::write_file(dir / "photo.JpEg", "abc");
    testing_support::write_file(dir / "anim.gif", "ab");
    std::vector<std::filesystem::path> images = {dir / "shot.PNG", dir / "missing.webp", dir / "photo.JpEg",
                                                 dir / "anim.gif", dir.path()};
    // Must exist before the line is built, since the warnings are logged during that call.
    testing::LogRecorder log;
    std::string line = build_claude_user_line("look", images);
    // An image that cannot be read costs one warning and is left out; the others still go out in
    // the order given.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"warn agent::bridge [Claude] 이미지 읽기 실패 " +
                                            (dir / "missing.webp").string() + ": No such file or directory",
                                        "warn agent::bridge [Claude] 이미지 읽기 실패 " +
                                            dir.path().string() + ": Is a directory"}));
    std::string expected =
        "{\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":["
        "{\"type\":\"text\",\"text\":\"look\"},"
        "{\"type\":\"image\",\"source\":{\"type\":\"base64\",\"media_type\":\"image/"
        "png\",\"data\":\"iVBORw==\"}},"
        "{\"type\":\"image\",\"source\":{\"type\":\"base64\",\"media_type\":\"image/"
        "jpeg\",\"data\":\"YWJj\"}},"
        "{\"type\":\"image\",\"source\":{\"type\":\"base64\",\"media_type\":\"image/gif\",\"data\":\"YWI=\"}}"
        "]}}\n";
    EXPECT_EQ(line, expected);
}

// Empty text adds no text block, so the image is the first entry of the list.
TEST(ClaudeInputLines, ImagesWithoutTextStartWithTheImage) {
    testing_support::TempDir dir;
    testing_support::write_file(dir / "a.webp", "a");
    EXPECT_EQ(build_claude_user_line("", {dir / "a.webp"}),
              "{\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":["
              "{\"type\":\"image\",\"source\":{\"type\":\"base64\",\"media_type\":\"image/"
              "webp\",\"data\":\"YQ==\"}}"
              "]}}\n");
}

// With neither text nor a readable image the list would be empty, so the content becomes an empty
// string. If there is text, the list form stays even though no image made it in.
TEST(ClaudeInputLines, NothingReadableFallsBackToTheTextLine) {
    testing_support::TempDir dir;
    EXPECT_EQ(build_claude_user_line("", {dir / "gone.png"}),
              "{\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":\"\"}}\n");
    EXPECT_EQ(build_claude_user_line("only text", {dir / "gone.png"}),
              "{\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":["
              "{\"type\":\"text\",\"text\":\"only text\"}]}}\n");
}

// Only the part after the last dot counts, in any letter case: a.jpg.txt is not a JPEG, and "gif"
// without a dot has no ending. Whatever is not recognised, such as bmp, is sent as image/png.
TEST(ClaudeInputLines, ImageMediaTypeByEnding) {
    struct Case {
        const char* path;
        const char* media_type;
    };
    for (const Case& c :
         {Case{"a.jpg", "image/jpeg"}, Case{"a.JPEG", "image/jpeg"}, Case{"a.Gif", "image/gif"},
          Case{"a.webp", "image/webp"}, Case{"a.png", "image/png"}, Case{"a.bmp", "image/png"},
          Case{"gif", "image/png"}, Case{"x", "image/png"}, Case{"a.jpg.txt", "image/png"}}) {
        EXPECT_EQ(claude_image_media_type(c.path), c.media_type) << c.path;
    }
}

// The request id is made from the mode, as in set-perm-plan, with no counter or random part. The
// same request therefore gives the same line each time.
TEST(ClaudeInputLines, ControlRequests) {
    EXPECT_EQ(claude_control_request("acceptEdits"),
              "{\"type\":\"control_request\",\"request_id\":\"set-perm-acceptEdits\","
              "\"request\":{\"subtype\":\"set_permission_mode\",\"mode\":\"acceptEdits\"}}\n");
    EXPECT_EQ(claude_control_request("plan"), claude_control_request("plan"));
    EXPECT_EQ(claude_interrupt_request(),
              "{\"type\":\"control_request\",\"request_id\":\"interrupt\",\"request\":{\"subtype\":"
              "\"interrupt\"}}\n");
}

// The path is escaped as JSON, so double quotes get a backslash and the single quote stays as it
// is. No newline follows, because this is a command-line argument and not an input line.
TEST(ClaudeInputLines, McpConfigArgument) {
    EXPECT_EQ(claude_mcp_config_json("/opt/Vantorel/vantorel"),
              "{\"mcpServers\":{\"vantorel\":{\"type\":\"stdio\",\"command\":\"/opt/Vantorel/vantorel\","
              "\"args\":[\"--mcp-serve\"]}}}");
    EXPECT_EQ(claude_mcp_config_json("/home/o'neil/my \"apps\"/vantorel"),
              "{\"mcpServers\":{\"vantorel\":{\"type\":\"stdio\",\"command\":\"/home/o'neil/my "
              "\\\"apps\\\"/vantorel\","
              "\"args\":[\"--mcp-serve\"]}}}");
}

}  // namespace
}  // namespace agent
