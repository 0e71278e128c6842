// The composer commands of the root view: send-now, taking a queued message back, the built-in permission
// mode's cycle and the quick-reply choices.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "agent/bridge/cli_session.hpp"
#include "agent/turn/agent_worker.hpp"
#include "agent/turn/turn_services.hpp"
#include "engine/pane_agent_switch.hpp"
#include "engine_test_support.hpp"
#include "root_view_host.hpp"
#include "state/root_view.hpp"

namespace vantorel::handlers {
namespace {

using engine::testing::view_of;
using shell::PaneAgent;
using shell::RootView;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

// A first window whose built-in turns are captured instead of started.
struct CommandHost {
    // The replacement service must be in place before install(), and install() before the window
    // opens. The lambda keeps this, so a CommandHost must stay where it was built and not be
    // copied or moved.
    CommandHost() {
        // A captured turn never runs: its worker counts as ended at once.
        host.services().start_agent_worker = [this](agent::WorkerJob job) {
            agent::lower_live_workers();
            jobs.push_back(std::move(job));
        };
        host.install();
        entity = host.open_first();
        // A plain pointer into the entity's view, usable only while entity holds it.
        view = &view_of(entity);
        // Both panes on the project: a built-in pane sends only with a folder of its own.
        view->pane_roots = {host.project().string(), host.project().string()};
        view->ensure_pane_slots();
    }
    // Runs `f(view, cx)` inside an update, as a listener does.
    template <class F>
    void in_update(F&& f) {
        entity.update([&](RootView& v, platform::ui::Context<RootView>& cx) { f(v, cx); });
    }
    // The user text of the last captured turn.
    std::string last_sent() const {
        // The two markers keep apart a turn that never started and one that started with an empty
        // history, so a case expecting no turn cannot pass by accident.
        if (jobs.empty()) return "<none>";
        const auto& history = jobs.back().history;
        return history.empty() ? "<empty>" : agent::concat_text_parts(history.back());
    }

    // Declared first and so destroyed last, after the entity and the captured jobs.
    vantorel::testing::RootViewHost host;
    std::vector<agent::WorkerJob> jobs;
    platform::ui::Entity<RootView> entity;
    RootView* view = nullptr;
};

// The queued text comes first, then a line feed, then the trimmed draft: "Q" and "  X  " give
// "Q\nX". An idle pane sends the result at once. A busy one puts it back in the queue and raises
// its cancel flag, so "a" and "b" leave "a\nb" waiting. With neither text there is nothing to
// send, and a busy pane is not stopped.
TEST(SendNow, BuildsTheTextFromTheQueueAndTheComposer) {
    struct Case {
        const char* name;
        std::optional<std::string> queued;
        std::string typed;
        bool busy;
        std::optional<std::string> queued_after;  // the pane's queue afterwards
        std::string input_after;
        std::string sent;  // "<none>" when no turn started
        bool stopped;
    };
    const Case cases[] = {
        {"queued and typed, idle", "Q", "  X  ", false, std::nullopt, "", "Q\nX", false},
        {"queued only, idle", "Q", "", false, std::nullopt, "", "Q", false},
        {"typed only, idle", std::nullopt, " hi ", false, std::nullopt, "", "hi", false},
        {"neither: the composer keeps its blanks", std::nullopt, "   ", false, std::nullopt, "   ", "<none>", false},
        {"blank queue is taken and nothing is sent", "  ", "", false, std::nullopt, "", "<none>", false},
        {"busy: joined text waits and the turn stops", "a", "b", true, "a\nb", "", "<none>", true},
        {"busy with text only", std::nullopt, "b ", true, "b", "", "<none>", true},
        {"busy with nothing: no stop", std::nullopt, "", true, std::nullopt, "", "<none>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case, because the cancel flag, the queue and the captured jobs would
        // otherwise carry over.
        CommandHost h;
        RootView& v = *h.view;
        v.queued_text[0] = c.queued;
        v.set_input(c.typed);
        // Only the flag is set and no turn runs behind it, so nothing takes the queued text away
        // before it is checked.
        v.pane_busy[0]->store(c.busy);
        v.send_now();
        EXPECT_EQ(v.queued_text[0], c.queued_after);
        EXPECT_EQ(v.input, c.input_after);
        EXPECT_EQ(h.last_sent(), c.sent);
        EXPECT_EQ(v.pane_cancel[0]->load(), c.stopped);
    }
}

TEST(SendNow, StoppingWritesNoRefusalIntoTheGate) {
    // The gate's waiting request may belong to another pane; a stop of this pane must not answer it.
    CommandHost h;
    RootView& v = *h.view;
    // The other pane's own cancel flag: it stays false, so only an answer can end its request.
    std::atomic<bool> other_cancel{false};
    std::optional<bool> answer;
    // approve() blocks until it is answered, so it needs a thread of its own. That thread writes
    // answer, which may be read only after the join.
    std::thread other([&] { answer = v.agent_control->approve("bash", "ls", other_cancel); });
    // Without this wait, send_now could run before the request exists, and the test would pass
    // without showing anything.
    ASSERT_TRUE(engine::testing::eventually([&] { return v.agent_control->pending().has_value(); }));
    v.pane_busy[0]->store(true);
    v.set_input("again");
    v.send_now();
    EXPECT_TRUE(v.pane_cancel[0]->load());
    EXPECT_EQ(v.agent_control->pending(), std::optional<std::string>("ls"));
    // Must come before the join, since the thread is still blocked in approve(). The true read
    // afterwards shows that this answer, and no refusal from the stop, reached the request.
    v.agent_control->answer(true);
    other.join();
    EXPECT_EQ(answer, std::optional<bool>(true));
}

TEST(SendNow, IdleCommandLinePaneWithoutSessionShowsTheMessage) {
    CommandHost h;
    RootView& v = *h.view;
    // Sets the agent kind alone, without switch_pane_agent, so the pane counts as a command-line
    // pane but has no session behind it.
    v.pane_agent[0] = PaneAgent::Claude;
    v.queued_text[0] = "first";
    v.set_input("second");
    v.send_now();
    EXPECT_TRUE(h.jobs.empty());
    // Guards the index size() - 2 below, which would wrap round with fewer than two messages.
    ASSERT_GE(v.messages.size(), 2u);
    EXPECT_EQ(v.messages[v.messages.size() - 2], (ChatMessage{ChatRole::User, "first\nsecond"}));
    EXPECT_EQ(v.messages.back(), (ChatMessage{ChatRole::Assistant, ""}));
    EXPECT_EQ(v.input, "");
}

// Unlike send_now, this keeps the draft as typed: "Q" and " X " give "Q\n X ". A draft of blanks
// alone is dropped, so the result has no trailing line feed. With nothing queued, neither the
// input nor the focus changes.
TEST(EditQueuedText, PutsTheQueuedMessageBeforeTheDraft) {
    struct Case {
        const char* name;
        std::optional<std::string> queued;
        std::string typed;
        std::string input_after;
    };
    const Case cases[] = {
        {"empty composer", "Q", "", "Q"},
        {"blank composer is replaced", "Q", "  ", "Q"},
        {"draft kept untrimmed after a line feed", "Q", " X ", "Q\n X "},
        {"nothing queued", std::nullopt, "X", "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandHost h;
        h.in_update([&](RootView& v, auto&) {
            v.queued_text[0] = c.queued;
            v.set_input(c.typed);
            // Focus starts on the editor, so taking a message back has to move it visibly, and the
            // case with nothing queued can show that it stayed.
            v.input_focused = false;
            v.editor_focused = true;
        });
        h.in_update([](RootView& v, auto& cx) { v.edit_queued_text(cx); });
        const RootView& v = *h.view;
        EXPECT_EQ(v.input, c.input_after);
        EXPECT_EQ(v.queued_text[0], std::nullopt);
        // The cursor is compared with the string's length in bytes, which puts it behind the last
        // character.
        EXPECT_EQ(v.input_cursor(), v.input.size());
        EXPECT_EQ(v.input_focused, c.queued.has_value());
        EXPECT_EQ(v.editor_focused, !c.queued.has_value());
    }
}

// Each step must show in three places at once: the number in the view, the mode of the gate and
// the name in the settings file. The three steps go from Plan through Bypass to AcceptEdits.
TEST(CyclePermissionMode, StepsSavesAndLeavesAWaitingRequestWaiting) {
    CommandHost h;
    RootView& v = *h.view;
    std::atomic<bool> cancel{false};
    std::optional<bool> answer;
    // The request has to be waiting before the first step, and it stays open through all of them.
    std::thread turn([&] { answer = v.agent_control->approve("bash", "rm -rf build", cancel); });
    ASSERT_TRUE(engine::testing::eventually([&] { return v.agent_control->pending().has_value(); }));

    const std::pair<agent::ApprovalMode, const char*> steps[] = {
        {agent::ApprovalMode::Plan, "plan"},
        {agent::ApprovalMode::Bypass, "bypassPermissions"},
        {agent::ApprovalMode::AcceptEdits, "acceptEdits"},
    };
    for (const auto& [mode, saved] : steps) {
        SCOPED_TRACE(saved);
        h.in_update([](RootView& view, auto& cx) { view.cycle_permission_mode(cx); });
        EXPECT_EQ(v.permission_mode, static_cast<std::uint8_t>(mode));
        EXPECT_EQ(v.agent_control->mode(), mode);
        // Opened anew for each step and read without waiting, so the save must be finished when
        // cycle_permission_mode returns. Parsing with exceptions off turns a missing or broken
        // file into a value that is no object, which the assertion below reports.
        std::ifstream in(h.host.settings_file());
        const nlohmann::json settings = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(settings.is_object());
        EXPECT_EQ(settings.value("permission_mode", ""), saved);
        // Holds for Bypass as well: changing the mode does not answer a request that is already
        // waiting.
        EXPECT_EQ(v.agent_control->pending(), std::optional<std::string>("rm -rf build"));
    }
    // The thread is blocked in approve() until this answer, so the join has to come after it.
    v.agent_control->answer(false);
    turn.join();
    EXPECT_EQ(answer, std::optional<bool>(false));
}

// Reduces the rows to number and title, so that a case can list its expected choices as plain
// pairs.
std::vector<std::pair<std::string, std::string>> choices_of(const RootView& view) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& choice : view.composer_list_rows()) out.emplace_back(choice.number, choice.title);
    return out;
}

using Choices = std::vector<std::pair<std::string, std::string>>;

TEST(ComposerListRows, OptionRules) {
    // Each of these characters takes three bytes in UTF-8, so the limit of 48 is shown to count
    // characters: the kept label is 144 bytes long, and a limit in bytes would leave 16
    // characters.
    std::string hangul50;
    for (int i = 0; i < 50; ++i) hangul50 += "가";
    std::string hangul48;
    for (int i = 0; i < 48; ++i) hangul48 += "가";
    const std::string eighty(80, 'y');
    struct Case {
        const char* name;
        std::string reply;
        Choices expected;
    };
    // An option is one or two digits followed by "." or ")", with no space needed, so "2.5 mm
    // screws" becomes option 2, "5 mm screws". One option or ten give no list, while two to nine
    // do. The limit on text after the last option is 80 characters. Counted raw, the 40 and 39
    // characters with two line feeds between them would make 81, which the next case refuses, so
    // the blank line does not count in full.
    const Case cases[] = {
        {"two choices and a short question", "Pick one:\n1. Yes\n2. No\nWhich?", {{"1", "Yes"}, {"2", "No"}}},
        {"one digit with parenthesis, two digits", "9) nine\n10) ten", {{"9", "nine"}, {"10", "ten"}}},
        {"three digits are no option", "1. a\n100. b", {}},
        {"decimal number: digits before the point", "1. a\n2.5 mm screws", {{"1", "a"}, {"2", "5 mm screws"}}},
        {"leading parenthesis is dropped", "(1) Yes\n(2) No", {{"1", "Yes"}, {"2", "No"}}},
        {"bullets and bold markers", "- **1.** Build\n• 2) *Test*", {{"1", "Build"}, {"2", "Test*"}}},
        {"single numbered line", "1. only\nthanks", {}},
        {"ten options", "1.a\n2.b\n3.c\n4.d\n5.e\n6.f\n7.g\n8.h\n9.i\n10.j", {}},
        {"nine options", "1.a\n2.b\n3.c\n4.d\n5.e\n6.f\n7.g\n8.h\n9.i",
         {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}, {"5", "e"}, {"6", "f"}, {"7", "g"}, {"8", "h"}, {"9", "i"}}},
        {"label of 50 Korean characters is cut to 48", "1. " + hangul50 + "\n2. b", {{"1", hangul48}, {"2", "b"}}},
        {"80 characters after the last option", "1. a\n2. b\n\n" + eighty.substr(0, 40) + "\n\n" + eighty.substr(0, 39),
         {{"1", "a"}, {"2", "b"}}},
        {"81 characters after the last option", "1. a\n2. b\n" + eighty + "z", {}},
        {"two lists in one reply", "Steps:\n1. built\n2. tested\nNext?\n1. ship\n2. wait",
         {{"1", "built"}, {"2", "tested"}, {"1", "ship"}, {"2", "wait"}}},
        {"empty label is no option", "1.\n2. **\n3. c\n4. d", {{"3", "c"}, {"4", "d"}}},
    };
    CommandHost h;
    RootView& v = *h.view;
    // A built-in pane offers no choices, so without this every case would come out empty.
    v.pane_agent[0] = PaneAgent::Codex;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows are worked out from the messages at the time of the call, so replacing the
        // messages is enough and one host serves the whole table.
        v.messages = {{ChatRole::User, "q"}, {ChatRole::Assistant, c.reply}};
        EXPECT_EQ(choices_of(v), c.expected);
    }
}

TEST(ComposerListRows, ReadsTheLastAnswerOfACommandLinePaneOnly) {
    CommandHost h;
    RootView& v = *h.view;
    const std::string reply = "1. Yes\n2. No";
    v.messages = {{ChatRole::Assistant, reply}, {ChatRole::User, "later question"}};
    EXPECT_EQ(choices_of(v), Choices{}) << "built-in pane";
    v.pane_agent[0] = PaneAgent::Claude;
    EXPECT_EQ(choices_of(v), (Choices{{"1", "Yes"}, {"2", "No"}})) << "user messages after the answer are skipped";
    // Only the newest answer counts: an older list must not come back once a later reply has none.
    v.messages.push_back({ChatRole::Assistant, "done"});
    EXPECT_EQ(choices_of(v), Choices{}) << "a later answer without a list";
    v.messages = {{ChatRole::User, "1. a\n2. b"}};
    EXPECT_EQ(choices_of(v), Choices{}) << "no assistant message";
    // Pane 0 is still a Claude pane and the reply does hold a list, so the empty result comes from
    // the index alone. It also means that the agent list must not be indexed with 7.
    v.active_pane = 7;
    v.messages = {{ChatRole::Assistant, reply}};
    EXPECT_EQ(choices_of(v), Choices{}) << "a pane beyond the agent list counts as built-in";
}

// The argument lists the fixture agent was started with, in order.
std::vector<std::vector<std::string>> start_argvs(const engine::testing::FakeAgents& agents) {
    std::vector<std::vector<std::string>> out;
    for (const nlohmann::json& start : agents.starts()) out.push_back(start["argv"].get<std::vector<std::string>>());
    return out;
}

bool has_argument_pair(const std::vector<std::string>& argv, const std::string& flag, const std::string& value) {
    // Writing i + 1 < size() rather than i < size() - 1 keeps an empty list from wrapping the
    // unsigned subtraction.
    for (std::size_t i = 0; i + 1 < argv.size(); ++i)
        if (argv[i] == flag && argv[i + 1] == value) return true;
    return false;
}

bool has_argument(const std::vector<std::string>& argv, const std::string& value) {
    // Compares whole arguments, so "x=1" is not found inside the single argument "/model -c x=1".
    return std::find(argv.begin(), argv.end(), value) != argv.end();
}

// The user turns the fixture agents read on their input, as their texts.
std::vector<std::string> user_turn_texts(const engine::testing::FakeAgents& agents) {
    std::vector<std::string> out;
    for (const std::string& line : agents.input_lines()) {
        // A line that is not JSON gives a discarded value instead of an exception, and the check
        // below skips it.
        const nlohmann::json message = nlohmann::json::parse(line, nullptr, false);
        if (!message.is_object() || message.value("type", "") != "user") continue;
        // A user line must have both keys, because the indexing operator of a const object has no
        // fallback for a missing one.
        const nlohmann::json& content = message["message"]["content"];
        if (content.is_string()) {
            out.push_back(content.get<std::string>());
        } else if (content.is_array()) {
            // Each text part gets its own entry, so one message with several parts yields several
            // texts.
            for (const nlohmann::json& part : content)
                if (part.value("type", "") == "text") out.push_back(part.value("text", ""));
        }
    }
    return out;
}

TEST(SendCliInput, AModelNameSwitchesTheClaudeAgentAndAnOptionLikeNameIsAMessage) {
    // Declared before the host, so the fixture outlives the window whose agent it serves. The
    // scenario is written before the switch below starts that agent.
    engine::testing::FakeAgents agents;
    agents.write_scenario("claude", nlohmann::json::object());
    CommandHost h;
    RootView& v = *h.view;
    engine::switch_pane_agent(v, 0, PaneAgent::Claude);
    ASSERT_TRUE(v.pane_cli[0]);
    // Waiting for the first start makes the second one, counted below, provably the restart that
    // the model switch causes.
    ASSERT_TRUE(engine::testing::eventually([&] { return agents.starts().size() == 1; }));

    v.send_cli_input(0, "/model sonnet", {});
    ASSERT_TRUE(engine::testing::eventually([&] { return agents.starts().size() == 2; }));
    EXPECT_TRUE(has_argument_pair(start_argvs(agents).back(), "--model", "sonnet"));
    EXPECT_EQ(v.messages.back(), (ChatMessage{ChatRole::Assistant, "✅ Model changed: sonnet (applies from the next reply)", vantorel_core::MessageKind::Notice}));
    EXPECT_EQ(v.pane_cli[0]->model_label(), std::optional<std::string>("sonnet"));

    // Three inputs that are not taken as model names: one that starts with a dash, one with a
    // control character, and none at all. The escape \x01 ends before the "n", since that is no
    // hexadecimal digit.
    for (const std::string text : {"/model --dangerously-skip-permissions", "/model so\x01net", "/model"}) {
        SCOPED_TRACE(text);
        v.send_cli_input(0, text, {});
        // The agent reads its input in its own time. Comparing the last turn, not any turn, ties
        // the wait to the text sent in this round.
        ASSERT_TRUE(engine::testing::eventually([&] {
            const std::vector<std::string> turns = user_turn_texts(agents);
            return !turns.empty() && turns.back() == text;
        })) << "the text reached the agent as an ordinary message";
        EXPECT_EQ(v.messages[v.messages.size() - 2], (ChatMessage{ChatRole::User, text}));
        EXPECT_EQ(v.pane_cli[0]->model_label(), std::optional<std::string>("sonnet"));
    }
    EXPECT_EQ(agents.starts().size(), 2u) << "the agent was not restarted with another name";
    // Covers the start and the restart: the refused name travelled as message text and never
    // became an argument of the process.
    for (const auto& argv : start_argvs(agents)) EXPECT_FALSE(has_argument(argv, "--dangerously-skip-permissions"));
    const std::vector<std::string> turns = user_turn_texts(agents);
    EXPECT_EQ(std::count(turns.begin(), turns.end(), "/model sonnet"), 0) << "the switch itself sends nothing";
}

// Here a process starts only when a turn is sent, so the switch just keeps the name and the next
// turn's arguments carry it. The refused second name leaves "o4-mini" in force and becomes that
// turn's prompt.
TEST(SendCliInput, ACodexModelNameReachesTheNextTurnAndAnOptionLikeNameIsItsPrompt) {
    engine::testing::FakeAgents agents;
    agents.write_scenario("codex", nlohmann::json::object());
    CommandHost h;
    RootView& v = *h.view;
    engine::switch_pane_agent(v, 0, PaneAgent::Codex);
    ASSERT_TRUE(v.pane_cli[0]);

    v.send_cli_input(0, "/model o4-mini", {});
    EXPECT_EQ(v.messages.back(), (ChatMessage{ChatRole::Assistant, "✅ Model changed: o4-mini (applies from the next reply)", vantorel_core::MessageKind::Notice}));
    EXPECT_TRUE(agents.starts().empty()) << "a Codex switch starts no process";

    v.send_cli_input(0, "/model -c x=1", {});
    // The first process comes from this message, so its arguments show the kept model name and the
    // prompt together.
    ASSERT_TRUE(engine::testing::eventually([&] { return agents.starts().size() == 1; }));
    const std::vector<std::string> argv = start_argvs(agents).back();
    EXPECT_TRUE(has_argument_pair(argv, "--model", "o4-mini")) << "the earlier name holds";
    EXPECT_TRUE(has_argument(argv, "/model -c x=1")) << "the text is the turn's prompt, one argument";
    // Split at the spaces, the text would have passed "-c" and "x=1" as arguments of their own.
    EXPECT_FALSE(has_argument(argv, "x=1"));
    EXPECT_EQ(v.messages[v.messages.size() - 2], (ChatMessage{ChatRole::User, "/model -c x=1"}));
}

}  // namespace
}  // namespace vantorel::handlers
