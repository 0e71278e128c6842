// A command-line agent's permission prompt, the re-run notice and the question card in the composer,
// with the fixture agents recording every line the window writes to them.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "agent/bridge/cli_permission.hpp"
#include "composer_test_support.hpp"
#include "engine/agent_events.hpp"

namespace vantorel::composer {
namespace {

using agent::AskOption;
using agent::AskQuestion;
using agent::BridgeEvent;
using testing::ComposerHost;
namespace ui = platform::ui;
using shell::PaneAgent;
using shell::RootView;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;
using vantorel_core::Language;

// The count is of pieces, not bytes or characters, so a multi-byte piece grows the result by its
// full byte length each time; zero gives an empty string.
std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// --- Permission prompt -----------------------------------------------------------------------------------

TEST(CliPermissionPrompt, RequestLineAndPreview) {
    // The expected text is the card's pieces joined by '|', in drawing order. A piece that isn't
    // drawn leaves no empty slot between bars, so a blank preview puts the request line directly
    // next to the Approve label.
    struct Case {
        const char* name;
        std::optional<PaneAgent> agent;  // none: the pane has no agent entry
        Language language;
        std::string tool;
        std::string preview;
        std::string expected;
    };
    const std::string long_preview = repeat("a", 500);
    // 219 one-byte letters plus two Korean characters of three bytes each: 221 characters in 225
    // bytes. Showing 220 characters keeps the first Korean one whole, 222 bytes in all, whereas a
    // cut at byte 220 would split it and leave invalid UTF-8.
    const std::string multibyte = repeat("a", 219) + "가나";
    const Case cases[] = {
        {"Claude, English", PaneAgent::Claude, Language::English, "Bash", "ls -la",
         "🔧 Claude wants to run 'Bash' — allow?|ls -la|Approve|Deny"},
        {"Claude, Korean", PaneAgent::Claude, Language::Korean, "Bash", "ls -la",
         "🔧 Claude가 'Bash' 실행을 요청했습니다 — 허용할까요?|ls -la|승인|거부"},
        {"Codex", PaneAgent::Codex, Language::English, "shell", "", "🔧 Codex wants to run 'shell' — allow?|Approve|Deny"},
        {"built-in pane", PaneAgent::Builtin, Language::English, "Bash", "x", "🔧 CLI wants to run 'Bash' — allow?|x|Approve|Deny"},
        {"no agent entry", std::nullopt, Language::English, "Bash", "x", "🔧 CLI wants to run 'Bash' — allow?|x|Approve|Deny"},
        {"{p} inside the tool name stays", PaneAgent::Claude, Language::English, "my{p}tool", "",
         "🔧 Claude wants to run 'my{p}tool' — allow?|Approve|Deny"},
        {"blank preview: no line", PaneAgent::Claude, Language::English, "Bash", "  \n\t ",
         "🔧 Claude wants to run 'Bash' — allow?|Approve|Deny"},
        {"leading blanks kept", PaneAgent::Claude, Language::English, "Bash", "  indented",
         "🔧 Claude wants to run 'Bash' — allow?|  indented|Approve|Deny"},
        {"500 characters show 220", PaneAgent::Claude, Language::English, "Bash", long_preview,
         "🔧 Claude wants to run 'Bash' — allow?|" + repeat("a", 220) + "|Approve|Deny"},
        {"a multi-byte 220th character whole", PaneAgent::Claude, Language::English, "Bash", multibyte,
         "🔧 Claude wants to run 'Bash' — allow?|" + repeat("a", 219) + "가|Approve|Deny"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a host of its own, so the language, agent entries and waiting requests of
        // one case can't leak into the next.
        ComposerHost h(2);
        h.change([&](RootView& v) {
            v.language = c.language;
            if (c.agent) {
                v.pane_agent[0] = *c.agent;
            } else {
                // Makes the active pane's index run past the agent list: index 1 with a list of
                // one entry. The permission list keeps two entries, because the write to the
                // active pane's entry below would otherwise be out of bounds.
                v.active_pane = 1;
                v.pane_agent.resize(1);
                v.pane_permission.resize(2);
            }
            // The request goes straight into the view, so no agent process is needed to draw the
            // card. The cases with an agent set entry 0 and count on the active pane still being
            // 0.
            v.pane_permission[v.active_pane].waiting = {BridgeEvent::PermissionRequest{"r1", c.tool, c.preview, "{}"}};
        });
        const std::vector<std::string> blocks = h.blocks();
        // Guards the index below. A failed ASSERT returns from the whole test, so the remaining
        // cases would not run after it.
        ASSERT_FALSE(blocks.empty());
        EXPECT_EQ(blocks[0], c.expected);
    }
}

TEST(CliPermissionPrompt, WithoutASessionTheButtonsOnlyEmptyTheRequest) {
    for (const char* button : {"cli-perm-allow", "cli-perm-deny"}) {
        SCOPED_TRACE(button);
        // The first click empties the request, so the second button needs a fresh host with a
        // request still waiting.
        ComposerHost h;
        h.change([](RootView& v) {
            v.pane_agent[0] = PaneAgent::Claude;
            v.pane_permission[0].waiting = {BridgeEvent::PermissionRequest{"r1", "Bash", "ls", "{\"command\":\"ls\"}"}};
        });
        h.window().click({button});
        EXPECT_TRUE(h.view->pane_permission[0].waiting.empty());
        EXPECT_FALSE(h.exists(button)) << "the card is gone in the next frame";
    }
}

// The lines the fixture Claude agent read that answer a permission request.
std::vector<std::string> control_responses(ComposerHost& h) {
    // Reads the whole record again on each call and keeps its order, so index 0 is the earliest
    // answer and the size grows over a test. The agent writes its record from another process,
    // which is why callers poll for the size they expect before indexing.
    std::vector<std::string> out;
    for (const std::string& line : h.agents().input_lines())
        if (line.find("\"control_response\"") != std::string::npos) out.push_back(line);
    return out;
}

TEST(CliPermissionPrompt, ApproveHandsBackTheWholeInputAndDenyTheDenial) {
    ComposerHost h;
    h.start_cli(0, PaneAgent::Claude, true);
    // An edit whose input is larger than the 2,000-byte preview the card shows.
    const std::string content = repeat("x", 3000);
    // The opening part up to the content is 32 bytes, so the input is 32 + 3000 + 2 = 3034 bytes
    // long. The 2,000-byte preview therefore ends 1,968 letters into the content and isn't valid
    // JSON; an answer built from it instead of from the input would fail the comparison below.
    const std::string input_json = "{\"file_path\":\"a.txt\",\"content\":\"" + content + "\"}";
    const std::string preview = input_json.substr(0, 2000) + "…";
    h.change([&](RootView& v) {
        engine::apply_pane_event(v, 0, BridgeEvent::PermissionRequest{"req-1", "Write", preview, input_json});
    });
    h.window().click({"cli-perm-allow"});
    EXPECT_TRUE(h.view->pane_permission[0].waiting.empty());
    // Compared as an exact string, so key order and spacing count, not just the JSON's meaning.
    // The four closing braces end the updated input, the inner response, the outer response and
    // the message itself.
    const std::string allowed =
        "{\"type\":\"control_response\",\"response\":{\"subtype\":\"success\",\"request_id\":\"req-1\","
        "\"response\":{\"behavior\":\"allow\",\"updatedInput\":{\"file_path\":\"a.txt\",\"content\":\"" +
        content + "\"}}}}";
    ASSERT_TRUE(engine::testing::eventually([&] { return control_responses(h).size() == 1; }));
    EXPECT_EQ(control_responses(h)[0], allowed);

    h.change([&](RootView& v) {
        engine::apply_pane_event(v, 0, BridgeEvent::PermissionRequest{"req-2", "Bash", "rm x", "{\"command\":\"rm x\"}"});
    });
    h.window().click({"cli-perm-deny"});
    // The record still holds the first answer, so the denial is the second line, not the first.
    ASSERT_TRUE(engine::testing::eventually([&] { return control_responses(h).size() == 2; }));
    // A denial carries a message and no updated input. The message is fixed Korean text, even
    // though this host sets no language and cards in such hosts read in English.
    EXPECT_EQ(control_responses(h)[1],
              "{\"type\":\"control_response\",\"response\":{\"subtype\":\"success\",\"request_id\":\"req-2\","
              "\"response\":{\"behavior\":\"deny\",\"message\":\"사용자 거부\"}}}");
}

// Requests wait in the order they came; one sent again under a waiting one's id takes its place.
TEST(CliPermissionPrompt, OfTwoRequestsTheFirstShowsWithItsPlaceAndEachClickAnswersOne) {
    ComposerHost h;
    h.start_cli(0, PaneAgent::Claude, true);
    h.change([](RootView& v) {
        engine::apply_pane_event(v, 0, BridgeEvent::PermissionRequest{"first", "Bash", "one", "{\"command\":\"one\"}"});
        engine::apply_pane_event(v, 0, BridgeEvent::PermissionRequest{"second", "Bash", "two", "{\"command\":\"two\"}"});
        // The list goes from first/one, second/two to first/one!, second/two: the resent request
        // keeps its place at the front and the total stays 2. Appending it would show "one" first
        // and count three.
        engine::apply_pane_event(v, 0, BridgeEvent::PermissionRequest{"first", "Bash", "one!", "{\"command\":\"one!\"}"});
    });
    EXPECT_EQ(h.blocks()[0], "Request 1 of 2|🔧 Claude wants to run 'Bash' — allow?|one!|Approve|Deny");
    h.window().click({"cli-perm-deny"});
    // Just one request is waiting now, yet the card says 2 of 2: the place counts the requests
    // already answered in this run, and the total doesn't shrink as they are answered.
    EXPECT_EQ(h.blocks()[0], "Request 2 of 2|🔧 Claude wants to run 'Bash' — allow?|two|Approve|Deny");
    h.window().click({"cli-perm-allow"});
    ASSERT_TRUE(engine::testing::eventually([&] { return control_responses(h).size() == 2; }));
    const std::vector<std::string> lines = control_responses(h);
    // Matching the id and the behavior as one fragment ties each decision to its request. Separate
    // searches would miss two answers sent under each other's ids.
    EXPECT_NE(lines[0].find("\"request_id\":\"first\",\"response\":{\"behavior\":\"deny\""), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("\"request_id\":\"second\",\"response\":{\"behavior\":\"allow\""), std::string::npos)
        << lines[1];
    EXPECT_FALSE(h.exists("cli-perm-allow"));
    // A request after the run starts a run of its own.
    h.change([](RootView& v) {
        engine::apply_pane_event(v, 0, BridgeEvent::PermissionRequest{"third", "Bash", "three", "{}"});
    });
    // With the earlier run finished, this request stands alone, and a run of one shows no place
    // line. Had the count carried on, the card would begin with a place such as 3 of 3.
    EXPECT_EQ(h.blocks()[0], "🔧 Claude wants to run 'Bash' — allow?|three|Approve|Deny");
}

// An agent killed from outside: its end takes the card away, with the record of the request it asked.
TEST(CliPermissionPrompt, TheCardGoesWhenTheAgentIsGone) {
    ComposerHost h;
    h.start_cli(0, PaneAgent::Claude, true);
    const std::optional<int> child = h.view->pane_cli[0]->child_id();
    // Must hold before the kill below, since reading an empty optional is undefined and a stray
    // number could signal another process.
    ASSERT_TRUE(child);
    // SIGKILL can't be caught, so the agent gets no chance to finish its turn or write a closing
    // line; the window has to learn of the end from the process going away.
    ASSERT_EQ(::kill(*child, SIGKILL), 0);
    h.change([](RootView& v) {
        v.pane_permission[0].waiting = {BridgeEvent::PermissionRequest{"r9", "Bash", "ls", "{\"command\":\"ls\"}"}};
    });
    // The process has been killed, but its end hasn't been applied to the view yet, so the card is
    // still drawn. This shows that the later disappearance comes from handling the end.
    ASSERT_TRUE(h.exists("cli-perm-allow"));
    // The condition does the work as well as the check: each try applies the agent events that
    // have arrived, then looks at the turn. Waiting on the turn alone would leave those events
    // unapplied.
    ASSERT_TRUE(engine::testing::eventually([&] {
        h.change([](RootView& v) { engine::apply_agent_event(v); });
        return !h.view->pane_cli[0]->turn_open();
    }));
    EXPECT_TRUE(h.view->pane_permission[0].waiting.empty());
    EXPECT_FALSE(h.exists("cli-perm-allow"));
    ASSERT_FALSE(h.view->messages.empty());
    EXPECT_NE(h.view->messages.back().text.find("🚫 Denied without an answer, the agent's turn ended: Bash"),
              std::string::npos)
        << h.view->messages.back().text;
}

// --- Re-run notice ------------------------------------------------------------------------------------------

TEST(PermissionRerunNotice, ShowsTheLabelWhileTheTurnRunsInEveryLanguage) {
    ComposerHost h;
    // A pending mode alone doesn't draw the notice; it also takes a running turn. The label is set
    // before the agent starts, so the same value covers both halves of the check.
    h.change([](RootView& v) { v.pane_cli_mode_pending[0] = "작업영역쓰기"; });
    EXPECT_FALSE(h.exists("perm-rerun")) << "no notice between turns";
    h.start_cli(0, PaneAgent::Codex, true);
    const std::pair<Language, const char*> languages[] = {
        {Language::English, "Permission changed (작업영역쓰기) — not applied to this turn|🔄 Stop and rerun"},
        {Language::Korean, "권한 변경됨(작업영역쓰기) — 현재 턴엔 미적용|🔄 중단하고 다시 실행"},
    };
    // The label is stored text that goes into the sentence as it stands, which is why the English
    // notice holds a Korean mode name. The search covers all blocks, so the notice needn't be the
    // first one here.
    for (const auto& [language, expected] : languages) {
        h.change([&](RootView& v) { v.language = language; });
        const std::vector<std::string> blocks = h.blocks();
        EXPECT_NE(std::find(blocks.begin(), blocks.end(), expected), blocks.end()) << ::testing::PrintToString(blocks);
    }
    // Goes through every language by index and asks only that the label appears in the first
    // block, so a translation that drops it fails without its full wording being listed here.
    for (std::size_t l = 0; l < Language::kCount; ++l) {
        h.change([&](RootView& v) { v.language = Language::from_index(l); });
        EXPECT_NE(h.blocks()[0].find("작업영역쓰기"), std::string::npos) << "language " << l;
    }
}

TEST(PermissionRerunNotice, QueuesTheLastUserMessageStopsAndSendsItOnceUnderTheNewMode) {
    ComposerHost h;
    // Starts without an open turn, because the send below has to open it and leave the user
    // message that the re-run looks for.
    h.start_cli(0, PaneAgent::Codex, false);
    h.change([](RootView& v) {
        v.send_cli_input(0, "build it", {});
        // Puts an assistant message after the user's, so the re-run has to look back past the end
        // of the list to find "build it".
        v.messages.push_back({ChatRole::Assistant, "working on it"});
        // Text already in the queue is replaced by the re-run's message, not joined to it; the
        // check after the click would fail on either the old text or a mix.
        v.queued_text[0] = "older queued text";
        // The mode chosen while the turn runs; Codex takes it at its next process.
        v.pane_cli[0]->set_permission_mode(agent::PermissionMode::ReadOnly);
        v.pane_cli_mode_pending[0] = "읽기전용";
    });
    ASSERT_TRUE(h.view->pane_cli[0]->turn_open());
    // The first start must be on record before the click. Otherwise the turn could be stopped
    // before its process was recorded, and index 1 below might not be the re-run.
    ASSERT_TRUE(engine::testing::eventually([&] { return h.agents().starts().size() == 1; }));
    h.window().click({"perm-rerun"});
    // The click leaves three marks at once: the message is queued, the pending label is cleared
    // and the turn is flagged as interrupted. The new turn itself waits until the old one's end is
    // applied.
    EXPECT_EQ(h.view->queued_text[0], "build it");
    EXPECT_FALSE(h.view->pane_cli_mode_pending[0]);
    EXPECT_TRUE(h.view->pane_cli_interrupted[0]);

    // The stopped turn ends; its end sends the queued message as a new turn.
    ASSERT_TRUE(engine::testing::eventually([&] {
        h.change([](RootView& v) { engine::apply_agent_event(v); });
        return h.agents().starts().size() == 2;
    }));
    EXPECT_FALSE(h.view->queued_text[0]);
    const std::vector<nlohmann::json> starts = h.agents().starts();
    const std::vector<std::string> argv = starts[1]["argv"].get<std::vector<std::string>>();
    // The flag and its value are separate arguments, so the value is the entry after the flag.
    // Both asserts are needed: the first for a missing flag, the second for a flag that comes last
    // with nothing to read behind it.
    const auto sandbox = std::find(argv.begin(), argv.end(), "--sandbox");
    ASSERT_NE(sandbox, argv.end()) << starts[1].dump();
    ASSERT_NE(sandbox + 1, argv.end());
    EXPECT_EQ(*(sandbox + 1), "read-only");
    std::size_t sent = 0;
    // Adds 1 for each message equal in both role and text, so an assistant message with the same
    // words wouldn't count. A total of 1 would mean the re-run wasn't posted, 3 that it was sent
    // twice.
    for (const ChatMessage& m : h.view->messages) sent += m == ChatMessage{ChatRole::User, "build it"};
    EXPECT_EQ(sent, 2u) << "the first send and the one re-run";
}

TEST(PermissionRerunNotice, WithoutAUserMessageOnlyTheNoticeGoes) {
    ComposerHost h;
    h.start_cli(0, PaneAgent::Codex, true);
    h.change([](RootView& v) {
        // Leaves no user message to send again, so the click has nothing to queue and must not
        // stop the running turn for it.
        v.messages = {{ChatRole::Assistant, "hello"}};
        v.pane_cli_mode_pending[0] = "전체접근";
        v.queued_text[0] = "kept";
    });
    h.window().click({"perm-rerun"});
    EXPECT_FALSE(h.view->pane_cli_mode_pending[0]);
    EXPECT_EQ(h.view->queued_text[0], "kept");
    EXPECT_FALSE(h.view->pane_cli_interrupted[0]);
    EXPECT_TRUE(h.view->pane_cli[0]->turn_open());
    EXPECT_TRUE(h.exists("perm-rerun")) << "no redraw was asked for: the frame is the one clicked in";
    // The click changed the view's state but not the frame already drawn, so the notice can vanish
    // only once a new frame is made.
    h.redraw();
    EXPECT_FALSE(h.exists("perm-rerun"));
}

// --- Question card --------------------------------------------------------------------------------------

BridgeEvent::Question card(std::vector<AskQuestion> questions) {
    // The fixed id is the one the expected answer lines below are built with, so a card with
    // another id would break those comparisons.
    return BridgeEvent::Question{"toolu_1", std::move(questions)};
}

// The question answers the fixture agent read (tool results of the question call).
std::vector<std::string> tool_results(ComposerHost& h) {
    // Works as the permission filter does, on the same record: order is kept, and callers poll
    // until the agent has written the line.
    std::vector<std::string> out;
    for (const std::string& line : h.agents().input_lines())
        if (line.find("\"tool_result\"") != std::string::npos) out.push_back(line);
    return out;
}

// Starts the agent with its turn open before the question arrives, so an answer has a process to
// reach. The question goes through the same event path as an agent's own, unlike tests that write
// the card into the view directly.
struct QuestionHost : ComposerHost {
    explicit QuestionHost(BridgeEvent::Question question) {
        start_cli(0, PaneAgent::Claude, true);
        change([&](RootView& v) { engine::apply_pane_event(v, 0, question); });
    }
};

TEST(CliQuestionCard, OneQuestionIsAnsweredByItsFirstClick) {
    const std::vector<AskQuestion> questions = {
        AskQuestion{"Color", "Which color?", {{"Red", "warm"}, {"Blue", ""}, {"Green", ""}}, false}};
    QuestionHost h(card(questions));
    // Each option gives its mark, its label and then its description if it has one: Red is
    // followed by "warm", while Blue and Green go straight on to the next mark.
    EXPECT_EQ(h.blocks()[0], "Answer questions|Claude is waiting|Color|1/1|Which color?|○|Red|warm|○|Blue|○|Green|Deny");
    EXPECT_FALSE(h.exists("cli-question-submit"));
    // Button names hold the question's index and then the option's, both from zero, so 0-1 is the
    // first question's second option, Blue.
    h.window().click({"cli-question-option-0-1"});
    EXPECT_FALSE(h.view->pane_question[0]);
    EXPECT_EQ(h.view->messages.back(), (ChatMessage{ChatRole::User, "✅ Answers\n• Which color?: Blue"}));
    ASSERT_TRUE(engine::testing::eventually([&] { return tool_results(h).size() == 1; }));
    // Recorded lines come without their line break, while the builder's line ends in one, so it is
    // added back before comparing. Using the builder keeps this test on which answer was sent, not
    // on the JSON's layout.
    EXPECT_EQ(tool_results(h)[0] + "\n",
              agent::build_question_answer_line("toolu_1", agent::format_question_answers(questions, {{"Blue"}}),
                                                agent::ToolResultKind::Success));
}

TEST(CliQuestionCard, TwoQuestionsMarkThenSendOnTheCompletingClick) {
    QuestionHost h(card({AskQuestion{"DB", "Which database?", {{"Postgres", ""}, {"SQLite", ""}}, false},
                         AskQuestion{"", "Which port?", {{"5432", ""}, {"6543", ""}}, false}}));
    const ui::ElementInfo submit = h.window().element({"cli-question-submit"});
    // The faded button is still in the frame and can still be clicked, so its look and its lack of
    // effect are checked separately.
    EXPECT_FLOAT_EQ(submit.opacity, 0.4f);
    h.window().click({"cli-question-submit"});
    EXPECT_TRUE(h.view->pane_question[0]) << "inert until ready";

    h.window().click({"cli-question-option-0-0"});
    h.window().click({"cli-question-option-0-1"});  // moving the choice
    ASSERT_TRUE(h.view->pane_question[0]);
    // One slot per question, in question order, with an empty slot for no choice yet. The second
    // click overwrote Postgres with SQLite in slot 0; it did not count as an answer to the other
    // question, so the card stays open.
    EXPECT_EQ(h.view->pane_question_answers[0], (std::vector<std::optional<std::string>>{"SQLite", std::nullopt}));
    EXPECT_EQ(h.text_of("cli-question-option-0-1"), "●SQLite");
    EXPECT_EQ(h.text_of("cli-question-option-0-0"), "○Postgres");
    EXPECT_EQ(h.window().element({"cli-question-option-0-1"}).background, frame::theme_color(5));
    EXPECT_EQ(h.window().element({"cli-question-option-0-1"}).border_color, frame::theme_color(14));
    EXPECT_EQ(h.window().element({"cli-question-option-0-0"}).border_color, frame::theme_color(11));
    EXPECT_NE(h.blocks()[0].find("DB|1/2|Which database?"), std::string::npos);
    EXPECT_NE(h.blocks()[0].find("|2/2|Which port?"), std::string::npos) << "no header: only the counter";

    h.window().click({"cli-question-option-1-0"});
    EXPECT_FALSE(h.view->pane_question[0]);
    // The slots are emptied along with the card, so a later question can't begin with marks left
    // from this one.
    EXPECT_TRUE(h.view->pane_question_answers[0].empty());
    EXPECT_EQ(h.view->messages.back().text, "✅ Answers\n• Which database?: SQLite\n• Which port?: 5432");
    ASSERT_TRUE(engine::testing::eventually([&] { return tool_results(h).size() == 1; }));
}

TEST(CliQuestionCard, AFreeTextQuestionLeavesSubmitToTheChoices) {
    QuestionHost h(card({AskQuestion{"", "Pick", {{"A", ""}, {"B", ""}}, false}, AskQuestion{"", "Why?", {}, false}}));
    EXPECT_NE(h.blocks()[0].find("Why?|Type an answer below, then Send."), std::string::npos);
    // Submit depends on the questions that have options. The first one is unanswered here, so the
    // button is faded; the free-text question doesn't hold it back, as the full opacity after the
    // next click shows.
    EXPECT_FLOAT_EQ(h.window().element({"cli-question-submit"}).opacity, 0.4f);
    h.window().click({"cli-question-option-0-0"});
    ASSERT_TRUE(h.view->pane_question[0]) << "the free-text question is still open";
    EXPECT_FLOAT_EQ(h.window().element({"cli-question-submit"}).opacity, 1.0f);
    h.window().click({"cli-question-submit"});
    EXPECT_FALSE(h.view->pane_question[0]);
    // A question sent without an answer keeps its line and gets a placeholder, so the agent's
    // questions and the posted lines still match one to one.
    EXPECT_EQ(h.view->messages.back().text, "✅ Answers\n• Pick: A\n• Why?: (unanswered)");
}

TEST(CliQuestionCard, ThreeQuestionsWaitForEveryChoiceAndAnotherClickReplacesOne) {
    const std::vector<AskQuestion> questions = {AskQuestion{"", "Language?", {{"C++", ""}, {"Rust", ""}}, false},
                                                AskQuestion{"", "Build?", {{"CMake", ""}, {"Meson", ""}}, false},
                                                AskQuestion{"", "Tests?", {{"GoogleTest", ""}, {"Catch2", ""}}, false}};
    QuestionHost h(card(questions));
    h.window().click({"cli-question-option-0-1"});
    h.window().click({"cli-question-option-1-0"});
    h.window().click({"cli-question-option-0-0"});  // the first question changes its mind
    ASSERT_TRUE(h.view->pane_question[0]) << "the third question is still open";
    // Three clicks filled just two slots: Rust, then CMake, then C++ over Rust. Sending depends on
    // filled slots, so a count of clicks would have sent too early.
    EXPECT_EQ(h.view->pane_question_answers[0],
              (std::vector<std::optional<std::string>>{"C++", "CMake", std::nullopt}));
    EXPECT_TRUE(tool_results(h).empty());

    h.window().click({"cli-question-option-2-0"});
    EXPECT_FALSE(h.view->pane_question[0]);
    EXPECT_EQ(h.view->messages.back().text, "✅ Answers\n• Language?: C++\n• Build?: CMake\n• Tests?: GoogleTest");
    ASSERT_TRUE(engine::testing::eventually([&] { return tool_results(h).size() == 1; }));
    // The answers are listed in question order, not click order, and hold C++, the replacement,
    // with no trace of Rust.
    EXPECT_EQ(tool_results(h)[0] + "\n",
              agent::build_question_answer_line(
                  "toolu_1", agent::format_question_answers(questions, {{"C++"}, {"CMake"}, {"GoogleTest"}}),
                  agent::ToolResultKind::Success));
}

TEST(CliQuestionCard, ThreeQuestionsWithOneChoiceSendTwoUnansweredLines) {
    QuestionHost h(card({AskQuestion{"", "Pick", {{"A", ""}, {"B", ""}}, false}, AskQuestion{"", "Why?", {}, false},
                         AskQuestion{"", "Anything else?", {}, false}}));
    // Answers the sole question with options, so submit becomes ready while two free-text
    // questions are open. The card must stay until submit is clicked.
    h.window().click({"cli-question-option-0-1"});
    ASSERT_TRUE(h.view->pane_question[0]);
    h.window().click({"cli-question-submit"});
    EXPECT_FALSE(h.view->pane_question[0]);
    EXPECT_EQ(h.view->messages.back().text, "✅ Answers\n• Pick: B\n• Why?: (unanswered)\n• Anything else?: (unanswered)");
}

TEST(CliQuestionCard, DismissSendsOnlyTheDismissalAndPostsNothing) {
    QuestionHost h(card({AskQuestion{"", "Pick", {{"A", ""}, {"B", ""}}, false}, AskQuestion{"", "More?", {{"Y", ""}}, false}}));
    // Marks a choice first, so there is something for the dismissal to throw away; B must not turn
    // up in what is sent.
    h.window().click({"cli-question-option-0-1"});
    // Counted just before the dismissal, so whatever is already in the list doesn't matter and the
    // comparison catches a posted answer record.
    const std::size_t messages = h.view->messages.size();
    h.window().click({"cli-question-dismiss"});
    EXPECT_FALSE(h.view->pane_question[0]);
    EXPECT_EQ(h.view->messages.size(), messages);
    ASSERT_TRUE(engine::testing::eventually([&] { return tool_results(h).size() == 1; }));
    // The dismissal goes out as an error result under the question's own id, which tells it apart
    // from an answer and still gives the agent a reply to its call.
    EXPECT_EQ(tool_results(h)[0] + "\n", agent::build_question_answer_line("toolu_1", agent::kQuestionDismissedAnswer,
                                                                           agent::ToolResultKind::Error));
}

TEST(CliQuestionCard, ATypedAnswerGoesThroughTheComposersSend) {
    QuestionHost h(card({AskQuestion{"", "Name?", {}, false}}));
    // The card has no options to click, so the composer's text is its answer. The last message is
    // then the answer record, not a plain "Vantorel" message.
    h.change([](RootView& v) { v.set_input("Vantorel"); });
    h.window().click({"send"});
    EXPECT_FALSE(h.view->pane_question[0]);
    EXPECT_EQ(h.view->messages.back().text, "✅ Answers\n• Name?: Vantorel");
}

TEST(CliQuestionCard, TheWaitingTextNamesThePanesAgent) {
    ComposerHost h;
    h.start_cli(0, PaneAgent::Codex, true);
    // Written straight into the view, since this test needs only the drawn card and sends no
    // answer.
    h.change([](RootView& v) { v.pane_question[0] = card({AskQuestion{"", "Go?", {{"Yes", ""}}, false}}); });
    // Compares just the start of the block, cut to the expected text's length, so the question and
    // options after it don't matter. On a failure the two strings are printed side by side.
    EXPECT_EQ(h.blocks()[0].substr(0, std::string("Answer questions|Codex is waiting").size()),
              "Answer questions|Codex is waiting");
}

}  // namespace
}  // namespace vantorel::composer
