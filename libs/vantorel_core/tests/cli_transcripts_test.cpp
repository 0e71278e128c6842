/*
 * Pins down how transcript text becomes titles, chat messages and session entries, and how the
 * files behind it are found and read. Small builders put together single JSON lines in the Claude
 * or Codex shape, which the tests join into transcripts, with damaged or irrelevant lines mixed
 * in. The later tests write such text into temporary folders and run the bounded readers, the
 * rollout walk and the full scan over them.
 */
#include "vantorel_core/cli/cli_transcripts.hpp"

#include <gtest/gtest.h>

#include "testing/temp_dir.hpp"
#include "vantorel_core/cli/session_files.hpp"

namespace vantorel_core {
namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_file;

// std::string's fill constructor repeats a single byte, so a character of several bytes needs this
// loop.
std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// The argument goes in as raw JSON: a plain text must bring its own quotes, while an array of
// parts is passed as it is.
std::string claude_user(const std::string& content_json) {
    return R"({"type":"user","message":{"role":"user","content":)" + content_json + "}}\n";
}
std::string claude_assistant(const std::string& content_json) {
    return R"({"type":"assistant","message":{"role":"assistant","content":)" + content_json + "}}\n";
}
// The values are inserted without escaping, so they must hold no quotes or backslashes.
std::string codex_header(const std::string& id, const std::string& cwd) {
    return R"({"type":"session_meta","payload":{"id":")" + id + R"(","cwd":")" + cwd + "\"}}\n";
}
std::string codex_message(const std::string& role, const std::string& text) {
    return R"({"type":"response_item","payload":{"type":"message","role":")" + role +
           R"(","content":[{"type":"input_text","text":")" + text + "\"}]}}\n";
}

// A message counts as injected when a known tag opens it after leading white space. Letter case
// matters, and a tag further inside the text does not count.
TEST(CliTranscripts, InjectedMessages) {
    const std::pair<std::string, bool> cases[] = {
        {"   \n<environment_context>x", true}, {"<Environment_context>", false}, {"x <system", false},
        {"<system-reminder>", true},          {"", false},                      {"<ide_selection>", true},
        {"<local-command-stdout>", true},     {"<permissions instructions>", true},
    };
    for (const auto& [text, injected] : cases) EXPECT_EQ(is_injected_cli_message(text), injected) << text;
}

TEST(CliTranscripts, ClaudeTitles) {
    EXPECT_EQ(claude_first_user_message(claude_user("\"hello\"")), "hello");
    // A user record that holds just a tool result is no question, so the title comes from the next
    // record.
    const std::string tool_result_only = claude_user(R"([{"type":"tool_result","content":"x"}])");
    EXPECT_EQ(claude_first_user_message(tool_result_only + claude_user(R"([{"type":"text","text":"second"}])")),
              "second");
    EXPECT_EQ(claude_first_user_message(claude_user("\"" + std::string(100, 'x') + "\"")), std::string(60, 'x'));
    // The limit of 60 counts characters, not bytes: each of these takes three bytes in UTF-8, so
    // the title is 180 bytes long and no character is split.
    EXPECT_EQ(claude_first_user_message(claude_user("\"" + repeat("한", 70) + "\"")), repeat("한", 60));
    EXPECT_EQ(claude_first_user_message(claude_user("\"  hi  \"")), "hi");
    // An injected message gives no title, and the cut last line is skipped without an error.
    EXPECT_EQ(claude_first_user_message(claude_user("\"<system-reminder>x\"") + "{cut"), std::nullopt);
}

TEST(CliTranscripts, ClaudeTranscriptMergesAssistantRecords) {
    // The tool result between the assistant records does not end the merged message; the real
    // question "next" does. Thinking parts, an assistant record with plain string content, the
    // line that is not JSON and the injected message leave no trace.
    const std::string text = claude_user("\"  hi  \"") + claude_assistant(R"([{"type":"text","text":"A"}])") +
                             claude_user(R"([{"type":"tool_result","content":"r"}])") +
                             claude_assistant(R"([{"type":"tool_use","name":"Bash","input":{}}])") +
                             claude_assistant(R"([{"type":"thinking","thinking":"x"},{"type":"text","text":"B"}])") +
                             claude_assistant(R"("plain string content")") + "not json\n" +
                             claude_user("\"<environment_context>\"") + claude_user("\"next\"") +
                             claude_assistant(R"([{"type":"tool_use"}])");
    // User text keeps its outer spaces here, unlike in titles. Merged parts are joined by line
    // feeds, and a tool call without a name is shown as "tool".
    const std::vector<ChatMessage> expected{{ChatRole::User, "  hi  "},
                                            {ChatRole::Assistant, "A\n🔧 Bash\nB"},
                                            {ChatRole::User, "next"},
                                            {ChatRole::Assistant, "🔧 tool"}};
    EXPECT_EQ(read_claude_transcript(text), expected);
}

TEST(CliTranscripts, CodexReaders) {
    // The developer message, the reasoning item and the last line, which is cut off inside its
    // JSON, must all be passed over.
    const std::string text = codex_header("abc", "/p") + codex_message("user", "<environment_context>x") +
                             codex_message("developer", "rules") + codex_message("user", "  hi ") +
                             codex_message("assistant", "hello") + codex_message("assistant", "again") +
                             R"({"type":"response_item","payload":{"type":"reasoning","role":"assistant"}})" "\n" +
                             "{\"type\":\"response_item\",\"payload\":{\"type\":\"message\",\"role\":\"user\"";
    EXPECT_EQ(read_codex_session_meta(text), (std::pair<std::string, std::string>{"abc", "/p"}));
    // The header counts only as the first line; one that follows a message is not looked for.
    EXPECT_EQ(read_codex_session_meta(codex_message("user", "x") + codex_header("abc", "/p")), std::nullopt);
    EXPECT_EQ(codex_first_user_message(text), "hi");
    // Codex differs from Claude here: user text is trimmed and consecutive assistant messages stay
    // separate.
    EXPECT_EQ(read_codex_transcript(text), (std::vector<ChatMessage>{{ChatRole::User, "hi"},
                                                                     {ChatRole::Assistant, "hello"},
                                                                     {ChatRole::Assistant, "again"}}));
    // Texts are joined without a separator. The image is left out in spite of its text field, as
    // are a text that is a number and a bare string.
    Json content = Json::parse(R"([{"type":"text","text":"a"},{"type":"output_text","text":"b"},
                                  {"type":"image","text":"x"},{"type":"input_text","text":1},"s"])");
    EXPECT_EQ(codex_content_text(content), "ab");
    EXPECT_EQ(codex_content_text(Json("x")), "");
}

TEST(CliTranscripts, ProjectFolderNames) {
    // Slashes become dashes, while dots and backslashes stay.
    EXPECT_EQ(claude_project_dir_name("/home/u/my.proj"), "-home-u-my.proj");
    EXPECT_EQ(claude_project_dir_name("C:\\w\\x"), "C:\\w\\x");
}

TEST(CliTranscripts, ModelsCacheOrder) {
    // Lower priorities come first and equal ones are ordered by slug, so a precedes b although it
    // is listed later. A priority of 1.5 is no integer and counts as missing, which puts y at the
    // end beside z instead of before a.
    EXPECT_EQ(parse_codex_models_cache(R"({"models":[
        {"slug":"b","visibility":"list","priority":5},{"slug":"a","visibility":"list","priority":5},
        {"slug":"z","visibility":"list"},{"slug":"y","visibility":"list","priority":1.5},
        {"slug":"hidden","visibility":"hide","priority":0},"text",{"slug":"neg","visibility":"list","priority":-5}]})"),
              (std::vector<std::string>{"neg", "a", "b", "y", "z"}));
    // Visibility is compared with its letter case, and a list without a visible model gives
    // nullopt, not an empty vector.
    EXPECT_EQ(parse_codex_models_cache(R"({"models":[{"slug":"h","visibility":"List"}]})"), std::nullopt);
    EXPECT_EQ(parse_codex_models_cache(R"({"models":{}})"), std::nullopt);
    EXPECT_EQ(parse_codex_models_cache("not json"), std::nullopt);
}

TEST(SessionFiles, ReadTextFileStopsAtInvalidOrCutCharacters) {
    TempDir dir;
    write_file(dir / "small", std::string(100, 'a'));
    EXPECT_EQ(read_text_file(dir / "small", 32768).size(), 100u);
    // The three-byte character starts at byte 32766, so the limit of 32768 takes in just two of
    // its bytes and the whole character is dropped.
    write_file(dir / "cut", std::string(32766, 'a') + "한" + "tail");
    EXPECT_EQ(read_text_file(dir / "cut", 32768).size(), 32766u);
    write_file(dir / "bad", std::string(10, 'a') + "\xFF" + "rest");
    EXPECT_EQ(read_text_file(dir / "bad", 100), std::string(10, 'a'));
    EXPECT_EQ(read_text_file(dir / "missing", 100), "");
    // read_file_head puts a replacement character in place of the bad byte and goes on, where
    // read_text_file stops.
    EXPECT_EQ(read_file_head(dir / "bad", 100), std::string(10, 'a') + "\uFFFD" + "rest");
}

TEST(SessionFiles, RolloutListing) {
    TempDir dir;
    write_file(dir / "a/b/c/rollout-deep3.jsonl", "");
    // Six folders down is too deep for the walk, while three are still reached.
    write_file(dir / "a/b/c/d/e/f/rollout-deep6.jsonl", "");
    write_file(dir / "rollout-.json", "");
    write_file(dir / "rollout-a.jsonl", "");
    auto found = list_files_sorted(dir.path(), 10);
    std::vector<std::string> names;
    for (const auto& p : found) names.push_back(p.filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"rollout-a.jsonl", "rollout-deep3.jsonl"}));

    TempDir many;
    for (int i = 0; i < 10; ++i) {
        const auto path = many / ("rollout-" + std::to_string(i) + ".jsonl");
        write_file(path, "");
        // rollout-9 is one hour old and rollout-0 ten, so a limit of 4 leaves 9, 8, 7 and 6,
        // newest first.
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(10 - i));
    }
    auto newest = list_files_sorted(many.path(), 4);
    ASSERT_EQ(newest.size(), 4u);
    EXPECT_EQ(newest[0].filename(), "rollout-9.jsonl");
    EXPECT_EQ(newest[3].filename(), "rollout-6.jsonl");
}

TEST(CliScan, BothStoresWithAndWithoutTitles) {
    TempDir home;
    ScopedEnv env("HOME", home.path().c_str());
    write_file(home / ".claude/projects/-home-u-x/s1.jsonl",
               R"({"type":"system","cwd":"/real/cwd"})" "\n" + claude_user("\"first\""));
    write_file(home / ".claude/projects/-home-u-x/s2.jsonl", claude_assistant(R"([{"type":"text","text":"a"}])"));
    write_file(home / ".claude/projects/-home-u-x/notes.txt", "");
    write_file(home / ".codex/sessions/2025/01/rollout-1.jsonl",
               codex_header("cx", "/c") + codex_message("user", "codex title"));
    write_file(home / ".codex/sessions/rollout-noheader.jsonl", codex_message("user", "x"));

    // Asking for titles drops s2, which has no user message. The rollout without a header is
    // missing from both scans.
    auto titled = scan_cli_sessions(true);
    ASSERT_EQ(titled.size(), 2u);
    EXPECT_EQ(titled[0].id, "claude:s1");
    EXPECT_EQ(titled[0].cwd, "/real/cwd");
    EXPECT_EQ(titled[0].title, "first");
    EXPECT_GT(titled[0].modified, 0);
    EXPECT_EQ(titled[1].id, "codex:cx");
    EXPECT_EQ(titled[1].title, "codex title");
    EXPECT_EQ(titled[1].kind, CliKind::Codex);

    auto untitled = scan_cli_sessions(false);
    ASSERT_EQ(untitled.size(), 3u);
    // Looked up by id, so the test does not depend on the order of the two Claude files.
    const auto s2 = std::find_if(untitled.begin(), untitled.end(), [](auto& e) { return e.id == "claude:s2"; });
    ASSERT_NE(s2, untitled.end());
    // No record of s2 names a folder, so the path is rebuilt from the project folder's name by
    // turning dashes back into slashes.
    EXPECT_EQ(s2->cwd, "/home/u/x");
    EXPECT_EQ(s2->title, "");

    ScopedEnv no_home("HOME", nullptr);
    EXPECT_TRUE(scan_cli_sessions(true).empty());
}

TEST(CliScan, RolloutWalkStopsAtFiveHundredAndSkipsFolderLinks) {
    TempDir home;
    for (int i = 0; i < 510; ++i) write_file(home / ("s/rollout-" + std::to_string(i) + ".jsonl"), "");
    // The link points back at its own parent. The cap of 500 would end the walk even if links were
    // followed, so the smaller tree below is what proves that they are skipped.
    std::filesystem::create_directory_symlink(home.path() / "s", home / "s/loop");
    std::vector<std::filesystem::path> paths;
    collect_codex_rollouts(home / "s", paths);
    EXPECT_EQ(paths.size(), 500u);

    TempDir small;
    write_file(small / "x/rollout-1.jsonl", "");
    std::filesystem::create_directory_symlink(small.path() / "x", small / "x/loop");
    std::vector<std::filesystem::path> few;
    collect_codex_rollouts(small.path(), few);
    EXPECT_EQ(few.size(), 1u);
}

}  // namespace
}  // namespace vantorel_core
