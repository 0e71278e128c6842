/*
 * Runs table tests over functions that clean, classify and translate text around command-line
 * agents. Rows pair an input with the exact result, and a mismatch prints the input to name the
 * row. Rows share no state, so a new edge case is one more row. Many rows are near misses, texts
 * that resemble a match but must pass through or give the other answer.
 */
#include "agent/bridge/cli_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace agent {
namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

// Reminder and turn_aborted blocks go with their content, and an unclosed one takes the rest of
// the text. A tag ending in _error or _status loses only its wrapper, and only when it is closed
// and its name holds no space or attribute; the ideographic space counts as a space too. Blocks do
// not nest: the reminder ends at its first closing tag, which swallows the inner opening tag and
// leaves "</turn_aborted> tail". Outer spaces stay on the text without tags, but go from the div
// row although its tags are kept.
TEST(StripCliTags, Table) {
    const std::vector<TextCase> cases = {
        {"<system-reminder>be careful</system-reminder>  word", "word"},
        {"word <system-reminder>unclosed reminder", "word"},
        {"no tags here  ", "no tags here  "},
        {"  <div>kept</div>  ", "<div>kept</div>"},
        {"<tool_use_error>File not found</tool_use_error>", "File not found"},
        {"<tool_use_error x=\"1\">a</tool_use_error>", "<tool_use_error x=\"1\">a</tool_use_error>"},
        {"<my tool_error>a</my tool_error>", "<my tool_error>a</my tool_error>"},
        {"<a_status>ok</a_status> and <b_error>bad</b_error> <a_status>again</a_status>", "ok and bad again"},
        {"x</only_error> y", "x</only_error> y"},
        {"<turn_aborted>stopped</turn_aborted>rest<turn_aborted>", "rest"},
        {"a<system-reminder>1</system-reminder>b<system-reminder>2</system-reminder>c", "abc"},
        {"<system-reminder><turn_aborted>x</system-reminder></turn_aborted> tail", "</turn_aborted> tail"},
        {"a < b and c > d", "a < b and c > d"},
        {"<\u3000x_error>y", "<\u3000x_error>y"},
        {"<x_error", "<x_error"},
        {"<>_error>", "<>_error>"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(strip_cli_tags(c.input), c.expected) << c.input;
}

// Here only the bare marker goes, opening or closing, and the text between stays; a marker with an
// attribute is kept whole. Nothing is trimmed: in the last row the space before the marker and the
// two after it remain as three.
TEST(StripToolCallMarkers, Table) {
    const std::vector<TextCase> cases = {
        {"<invoke>", ""},
        {"a < b", "a < b"},
        {"<invoke>x</invoke>", "x"},
        {"</tool_calls>end", "end"},
        {"<invoke name=\"x\">", "<invoke name=\"x\">"},
        {"<b>bold</b>", "<b>bold</b>"},
        {"  spaced <invoke>  ", "  spaced   "},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(strip_tool_call_markers(c.input), c.expected) << c.input;
}

TEST(ClaudeModelAlias, Table) {
    struct Case {
        const char* model;
        std::optional<std::string> alias;
    };
    // The match ignores case and finds the family anywhere in the name. A name holding both opus
    // and sonnet gives opus. An unknown or empty name gives no value, which the optional keeps
    // apart from an empty alias.
    for (const Case& c : {Case{"claude-OPUS-4-1", "opus"}, Case{"Claude Sonnet 4.5", "sonnet"},
                          Case{"claude-3-5-haiku-20241022", "haiku"}, Case{"opus-and-sonnet", "opus"},
                          Case{"gpt-5-codex", std::nullopt}, Case{"", std::nullopt}}) {
        EXPECT_EQ(claude_model_alias(c.model), c.alias) << c.model;
    }
}

TEST(OutputIndicatesFailure, Table) {
    struct Case {
        std::string output;
        bool failure;
    };
    // The digits after the first "exit code:" are compared as text: 0 passes, but 00 counts as a
    // failure, and -1 has no leading digit so it says nothing. A zero code does not end the check,
    // since "error:" later still fails the output. At the window's edge, 394 + 6 = 400 characters
    // just fit, while 399 + 6 cut the word after its "e". The row with the Korean letter is 400
    // characters but 402 bytes.
    const std::vector<Case> cases = {
        {"Exit code: 0\nOutput:\nall good", false},
        {"Exit code: 1\nOutput:\n", true},
        {"exit code: 127", true},
        {"EXIT CODE:\t2.", true},
        {"exit code: 00", true},
        {"exit code: -1", false},
        {"exit code:", false},
        {"exit code: 0 but error: later", true},
        {"exit code: 0\nall fine", false},
        {"exit code: x\nerror: boom", true},
        {"exit code:exit code: 1", false},
        {"Verification FAILED for module", true},
        {"ERROR: could not compile", true},
        {"Failed to open file", true},
        {"bash: ./run: Permission denied", true},
        {"Operation not permitted", true},
        {"error without colon", false},
        {"done", false},
        {"", false},
        // Only the first 400 characters are read (characters, not bytes).
        {std::string(399, 'x') + "error:", false},
        {std::string(394, 'x') + "error:", true},
        {std::string(394, 'x') + "error:" + std::string(100, 'y'), true},
        {"한" + std::string(393, 'x') + "error:", true},
        // A dotted capital I lower-cases to "i" and a combining dot, so it is no plain "i".
        {"FA\xC4\xB0LED TO start", false},
        {"EXIT CODE: \xC4\xB0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(output_indicates_failure(c.output), c.failure) << c.output;
}

// The bridge's texts as composed (Korean) shown in another language, their values and line breaks kept; the
// agents' own texts pass unchanged.
TEST(ShownCliText, TheBridgesTextsInTheWindowsLanguage) {
    using vantorel_core::Language;
    struct Case {
        std::string composed;
        Language language;
        std::string shown;
    };
    // Composed texts are matched whole, apart from line breaks around them: a sentence that starts
    // like the session-ended text but goes on is left alone. The part filled in, such as "No such
    // file", is carried over untranslated.
    const Case cases[] = {
        {composed_cli_text("cli.error.codex_start", "No such file"), Language::English,
         "Couldn't run codex: No such file"},
        {composed_cli_text("cli.error.codex_start", "No such file"), Language::Korean, "codex 실행 실패: No such file"},
        {composed_cli_text("cli.error.session_ended"), Language::German, "Sitzung beendet"},
        {"\n\n" + composed_cli_text("cli.compacted.manual") + "\n\n", Language::English,
         "\n\n📦 Conversation compacted (manual) — earlier context was summarized to free up room.\n\n"},
        {"\n\n" + composed_cli_text("cli.compacted") + "\n\n", Language::English,
         "\n\n📦 Conversation compacted — earlier context was summarized to free up room.\n\n"},
        {composed_cli_text("cli.tls_warning", "Codex"), Language::English,
         "⚠️ Codex: the TLS root certificates can't be found, so connecting keeps failing. Start the app from a "
         "terminal (to inherit the shell's PATH and certificates) or reinstall the CLI."},
        {composed_cli_text("tool.error"), Language::English, "Error"},
        {"API Error: 401 Unauthorized", Language::English, "API Error: 401 Unauthorized"},
        {"세션 종료됨 하지만 더", Language::English, "세션 종료됨 하지만 더"},
        {"\n\n", Language::English, "\n\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown_cli_text(c.composed, c.language), c.shown) << c.composed;
    // The texts the bridge sends stay the Korean ones the logs and the tests of the streams read.
    EXPECT_EQ(composed_cli_text("cli.error.session_ended"), "세션 종료됨");
}

}  // namespace
}  // namespace agent
