/*
 * Tests what becomes of the text in the composer when it is sent: a job for the built-in agent, a
 * turn for a command-line agent, an answer to a question, queued text, a terminal command, or a
 * draft that stays. SendHost replaces the worker start with a hook that stores the WorkerJob, so
 * most tests of built-in panes read the job without running it; CliHost adds a command-line
 * session on pane 0. The token refresh tests run their workers on real threads, join them and then
 * let pump_events take the outcome. One test runs the real worker against a scripted gateway, and
 * waits for it to end before it puts the default turn services back.
 */
#include "engine/prompt_submit.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "agent/bridge/cli_session.hpp"
#include "agent/gateway/gateway_client.hpp"
#include "agent/turn/agent_worker.hpp"
#include "agent/turn/model_roles.hpp"
#include "agent/turn/prompt_text.hpp"
#include "agent/turn/turn_services.hpp"
#include "base/base64.hpp"
#include "engine/model_history.hpp"
#include "frame/sign_in_screen.hpp"
#include "testing/temp_dir.hpp"
#include "engine_test_support.hpp"
#include "terminal_test_support.hpp"
#include "testing/http_server.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::engine {
namespace {

using agent::AgentMessage;
using shell::PaneAgent;
using testing::view_of;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

// A first window whose sends are captured instead of started.
struct SendHost {
    // The hook keeps the this pointer, so a SendHost must stay where it was built and cannot be
    // copied or moved. The hook is installed before the window opens, and the pane's folder is set
    // before its slots are made.
    SendHost() {
        // A captured turn never runs: its worker counts as ended at once, so no later test finds it live.
        host.services().start_agent_worker = [this](agent::WorkerJob job) {
            agent::lower_live_workers();
            jobs.push_back(std::move(job));
        };
        host.install();
        entity = host.open_first();
        view = &view_of(entity);
        view->pane_roots = {host.project().string()};  // a built-in pane sends only with a folder
        view->ensure_pane_slots();
    }
    // Sets the draft and sends it in one call, with the text passed on untrimmed, so a test can
    // check what the send itself does with blanks.
    void send(const std::string& text) {
        view->set_input(text);
        submit_prompt(*view);
    }

    vantorel::testing::RootViewHost host;
    std::vector<agent::WorkerJob> jobs;
    platform::ui::Entity<shell::RootView> entity;
    shell::RootView* view = nullptr;
};

// The model's history of a stored conversation: the window's notices and the notes on a turn's answer never
// reach it, in any language; the last completed compaction's summary stands for what it replaced.
TEST(ModelHistory, LeavesOutNoticesAndNotesAndStartsAtTheLastSummary) {
    using vantorel_core::Language;
    using vantorel_core::MessageKind;
    const auto note = [](Language language, std::string_view key) {
        return std::string(vantorel_core::i18n_lookup(language, key));
    };
    // A failure text of several lines: the message, a status with a body, and a hint. The history
    // must lose all of them, not just the first line.
    const std::string failure = vantorel_core::i18n_lookup_with(
        Language::Korean, "err.no_response", "HTTP 500\nbody line\n" + note(Language::Korean, "err.network"));
    // Two cases cover compaction. A completed one carries its summary and a count: the notice with
    // "S2" and 2 keeps the two messages ahead of it, q3 and a3, and drops what is older, the "OLD"
    // notice included. The summary is put in front of q3 inside the same user message, so user and
    // assistant still take turns. A stopped compaction carries no summary and is left out like any
    // other notice, so q1 and a1 stay.
    struct Case {
        const char* name;
        std::vector<ChatMessage> conversation;
        std::vector<std::pair<agent::MessageRole, std::string>> history;
    };
    const auto U = agent::MessageRole::User;
    const auto A = agent::MessageRole::Assistant;
    // A note goes together with the line ends around it, and a message with nothing left is
    // dropped whole, so "\n" plus the stop note gives no entry at all. The line must be a note
    // from end to end: "⏹ Stopped here, as you asked" stays. A stop right behind a call without an
    // outcome also stays, and the German note comes out in the one fixed wording; once the call
    // has its tool_out, or text follows the calls, the stop goes.
    const std::vector<Case> cases = {
        {"a stop note, in the window's language and another",
         {{ChatRole::User, "q"}, {ChatRole::Assistant, "part\n" + note(Language::German, "turn.stopped") + "\n"}},
         {{U, "q"}, {A, "part"}}},
        {"a turn stopped before any text", {{ChatRole::User, "q"}, {ChatRole::Assistant, "\n" + note(Language::English, "turn.stopped") + "\n"}},
         {{U, "q"}}},
        {"a cut-off and a step-limit note",
         {{ChatRole::User, "q"},
          {ChatRole::Assistant, "a\n" + note(Language::English, "turn.cut_off") + "\nb\n" +
                                    vantorel_core::i18n_lookup_with(Language::English, "turn.step_limit", "100") + "\n"}},
         {{U, "q"}, {A, "a\nb"}}},
        {"an interrupted note a save wrote while the turn ran, in two languages",
         {{ChatRole::User, "q"}, {ChatRole::Assistant, "part\n" + note(Language::English, "turn.interrupted") + "\n"},
          {ChatRole::User, "q2"}, {ChatRole::Assistant, "\n" + note(Language::French, "turn.interrupted") + "\n"}},
         {{U, "q"}, {A, "part"}, {U, "q2"}}},
        {"an approval's decision lines",
         {{ChatRole::User, "q"},
          {ChatRole::Assistant, vantorel_core::i18n_lookup_with(Language::Korean, "perm.note.approved", "ls -la")},
          {ChatRole::Assistant, "ran it\n" + vantorel_core::i18n_lookup_with(Language::English, "perm.note.denied", "rm -rf x")}},
         {{U, "q"}, {A, "ran it"}}},
        {"a failure with its detail and hint", {{ChatRole::User, "q"}, {ChatRole::Assistant, "so far\n" + failure}},
         {{U, "q"}, {A, "so far"}}},
        {"notices", {{ChatRole::User, "q"}, {ChatRole::Assistant, "a"}, {ChatRole::Assistant, "📦 listing", MessageKind::Notice}},
         {{U, "q"}, {A, "a"}}},
        {"a stop behind calls that never ran stays, as the model is told it, in any language",
         {{ChatRole::User, "q"},
          {ChatRole::Assistant, "let me look\n🔧 bash(echo hi)\n\n" + note(Language::German, "turn.stopped") + "\n"}},
         {{U, "q"}, {A, "let me look\n🔧 bash(echo hi)\n\n⏹ 중단됨"}}},
        {"a stop behind calls that have their outcome goes",
         {{ChatRole::User, "q"},
          {ChatRole::Assistant, "\n🔧 bash(echo hi)\n⟦tool_out⟧" + note(Language::English, "tool.end.done") +
                                    "⟦/tool_out⟧\n\n" + note(Language::English, "turn.stopped") + "\n"}},
         {{U, "q"}, {A, "\n🔧 bash(echo hi)\n⟦tool_out⟧" + note(Language::English, "tool.end.done") + "⟦/tool_out⟧"}}},
        {"a stop behind text after calls goes",
         {{ChatRole::User, "q"},
          {ChatRole::Assistant, "\n🔧 bash(echo hi)\n⟦tool_out⟧done⟦/tool_out⟧\nthen\n" +
                                    note(Language::Korean, "turn.stopped") + "\n"}},
         {{U, "q"}, {A, "\n🔧 bash(echo hi)\n⟦tool_out⟧done⟦/tool_out⟧\nthen"}}},
        {"a line that only looks like a note stays",
         {{ChatRole::User, "q"}, {ChatRole::Assistant, "⏹ Stopped here, as you asked"}},
         {{U, "q"}, {A, "⏹ Stopped here, as you asked"}}},
        {"a stopped compaction changes nothing",
         {{ChatRole::User, "q1"}, {ChatRole::Assistant, "a1"},
          {ChatRole::Assistant, "📦 …\n\nSUMMARY16: the user asked\n⏹ Stopped", MessageKind::Notice}, {ChatRole::User, "q2"}},
         {{U, "q1"}, {A, "a1"}, {U, "q2"}}},
        {"the last completed compaction",
         {{ChatRole::User, "q1"}, {ChatRole::Assistant, "a1"}, {ChatRole::User, "q2"}, {ChatRole::Assistant, "a2"},
          {ChatRole::Assistant, "📦 …", MessageKind::Notice, "OLD", 4},
          {ChatRole::User, "q3"}, {ChatRole::Assistant, "a3"},
          {ChatRole::Assistant, "📦 …\n\nS2", MessageKind::Notice, "S2", 2},
          {ChatRole::User, "q4"}},
         {{U, "[Earlier conversation summary]\nS2\n\nq3"}, {A, "a3"}, {U, "q4"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<agent::MessageRole, std::string>> history;
        // Roles and joined text are compared as pairs, so a mismatch shows which message differs.
        for (const AgentMessage& message : model_history(c.conversation))
            history.emplace_back(message.role, agent::concat_text_parts(message));
        EXPECT_EQ(history, c.history);
    }
}

TEST(SubmitPrompt, BuiltinSendBuildsTheJob) {
    SendHost h;
    shell::RootView& v = *h.view;
    // The stored answer holds thinking and suggestions that the model must not get back, which
    // leaves "answer". The last message is blank and disappears altogether.
    v.messages = {{ChatRole::User, "earlier"},
                  {ChatRole::Assistant, "⟦think⟧hmm⟦/think⟧answer\n⟦suggest⟧\n- more\n⟦/suggest⟧"},
                  {ChatRole::Assistant, " \n"}};
    v.mentioned_files = {"src/a.cpp", "shot.png"};
    v.suggestions = {"old"};
    v.permission_mode = 1;
    h.send("  do it  ");

    ASSERT_EQ(h.jobs.size(), 1u);
    const agent::WorkerJob& work = h.jobs[0];
    EXPECT_EQ(work.history, (std::vector<AgentMessage>{AgentMessage::user_text("earlier"),
                                                        AgentMessage::assistant_text("answer"),
                                                        AgentMessage::user_text("do it")}));
    // The index of the new question in the history, which is also the number of earlier messages
    // the job carries: "earlier" and "answer".
    EXPECT_EQ(work.history_base, 2u);
    EXPECT_EQ(work.job.attachments, (std::vector<std::string>{"src/a.cpp", "shot.png"}));
    EXPECT_TRUE(v.mentioned_files.empty());
    EXPECT_EQ(work.job.token, "");
    EXPECT_EQ(work.job.role, "flow");
    EXPECT_EQ(work.job.max_steps, 100u);
    EXPECT_EQ(work.job.project_root, std::filesystem::path(v.project_root));
    EXPECT_TRUE(work.job.project_overview.ends_with("</project-tree>"));
    EXPECT_EQ(work.pane_index, 0u);
    // Shared pointers are compared by address: the job has to hold the pane's own flag, output and
    // history. With copies the window would never see the worker's progress.
    EXPECT_EQ(work.busy, v.pane_busy[0]);
    EXPECT_EQ(work.job.output, v.pane_output[0]);
    EXPECT_EQ(work.pane_history, v.pane_history[0]);
    // The captured worker never ran, so the send itself has to raise the busy flag before it hands
    // the job over.
    EXPECT_TRUE(v.pane_busy[0]->load());
    EXPECT_FALSE(v.pane_cancel[0]->load());
    EXPECT_TRUE(v.pane_was_busy[0]);
    // The mode number 1 set on the view above has to reach the shared control as Plan before the
    // turn starts.
    EXPECT_EQ(v.agent_control->mode(), agent::ApprovalMode::Plan);
    EXPECT_EQ(v.input, "");
    EXPECT_TRUE(v.suggestions.empty());
    // An empty assistant message is placed behind the question, ready to be extended by the turn's
    // output.
    EXPECT_EQ(v.messages.back(), (ChatMessage{ChatRole::Assistant, ""}));
    EXPECT_EQ(v.messages[v.messages.size() - 2], (ChatMessage{ChatRole::User, "do it"}));
    ASSERT_TRUE(v.pane_turn_origin[0]);
    EXPECT_EQ(v.pane_turn_origin[0]->session, v.session_label);
}

TEST(SubmitPrompt, RoleAndStepLimitPerMode) {
    for (auto [role, name, steps] : {std::tuple{vantorel_core::AgentRole::Flow, "flow", 100u},
                                     std::tuple{vantorel_core::AgentRole::Logic, "logic", 200u},
                                     std::tuple{vantorel_core::AgentRole::Architect, "architect", 400u}}) {
        // A new window for each role, because a send leaves its pane busy and the next one would
        // join the queue.
        SendHost h;
        h.view->mode = role;
        h.send("x");
        ASSERT_EQ(h.jobs.size(), 1u);
        EXPECT_EQ(h.jobs[0].job.role, name);
        EXPECT_EQ(h.jobs[0].job.max_steps, steps);
    }
}

// Text sent to a busy pane is trimmed and added to what is queued with a line end between, so "a"
// and " b " give "a\nb". A blank send adds nothing, not even a line end. No message is shown yet
// and no job is made.
TEST(SubmitPrompt, SendsWhileBusyJoinTheQueue) {
    SendHost h;
    h.view->pane_busy[0]->store(true);
    h.send("a");
    EXPECT_EQ(h.view->queued_text[0], "a");
    EXPECT_EQ(h.view->input, "");
    h.send(" b ");
    EXPECT_EQ(h.view->queued_text[0], "a\nb");
    EXPECT_EQ(h.view->input, "");
    h.send("   ");
    EXPECT_EQ(h.view->queued_text[0], "a\nb");
    EXPECT_TRUE(h.jobs.empty());
    EXPECT_TRUE(h.view->messages.empty());
}

// A prompt of blanks and line ends is empty once trimmed, and the pane must not be left marked as
// busy.
TEST(SubmitPrompt, EmptyPromptDoesNothing) {
    SendHost h;
    h.send(" \n ");
    EXPECT_TRUE(h.jobs.empty());
    EXPECT_TRUE(h.view->messages.empty());
    EXPECT_FALSE(h.view->pane_busy[0]->load());
}

TEST(SubmitPrompt, LongHistoryIsCutForTheTurnOnly) {
    SendHost h;
    {
        // The lock is held for this block alone. It has to be released before the send, which adds
        // the question to the same list.
        std::lock_guard lock(h.view->pane_history[0]->mutex);
        for (char turn : {'a', 'b', 'c'}) {
            // Each turn is a question and an answer of 50000 bytes, so the three together are
            // 300000. Turns b and c with the one-byte question make 200001, which is what the job
            // gets.
            h.view->pane_history[0]->messages.push_back(AgentMessage::user_text(std::string(50000, turn)));
            h.view->pane_history[0]->messages.push_back(AgentMessage::assistant_text(std::string(50000, turn)));
        }
    }
    h.send("q");
    ASSERT_EQ(h.jobs.size(), 1u);
    const std::vector<AgentMessage>& sent = h.jobs[0].history;
    EXPECT_LE(agent::history_content_bytes(sent), agent::kTurnHistoryMaxBytes);
    ASSERT_EQ(sent.size(), 5u);  // turns b and c and the new question
    // The cut falls between turns: the history begins with a user message, not with an answer that
    // lost its question.
    EXPECT_EQ(sent.front(), AgentMessage::user_text(std::string(50000, 'b')));
    EXPECT_EQ(sent.back(), AgentMessage::user_text("q"));
    // Counted in the shortened history, where four messages come before the question, not in the
    // stored one.
    EXPECT_EQ(h.jobs[0].history_base, 4u);
    std::lock_guard lock(h.view->pane_history[0]->mutex);
    // The stored history keeps its six messages and gains the question; the cut is made on the
    // job's copy.
    EXPECT_EQ(h.view->pane_history[0]->messages.size(), 7u);
}

TEST(SubmitPrompt, NoTokenFromAConfiguredAccountServiceSignsOut) {
    SendHost h;
    h.host.use_account_service("http://127.0.0.1:9");
    // Stands for a service that is set up but has no token to give.
    h.host.services().held_access_token = [](const account_client::AccountClient&, std::int64_t) {
        return account_client::HeldToken{};
    };
    // The services were changed after the window had opened, so they are installed again before
    // the send.
    h.host.install();
    h.view->account.base_url = "http://127.0.0.1:9";
    h.send("hello");
    // The window signs out, but the draft stays in the composer and no message appears, so nothing
    // typed is lost.
    EXPECT_FALSE(h.view->signed_in);
    EXPECT_EQ(h.view->input, "hello");
    EXPECT_TRUE(h.view->messages.empty());
    EXPECT_TRUE(h.jobs.empty());

    // The sign-in screen sends nothing, whatever the file holds by then.
    h.host.services().held_access_token = [](const account_client::AccountClient&, std::int64_t) {
        return account_client::HeldToken{account_client::HeldState::Valid, "tok-1"};
    };
    h.host.install();
    h.send("hello");
    EXPECT_TRUE(h.jobs.empty());
    // Signed in again, the window sends with the stored token.
    h.view->signed_in = true;
    h.send("hello");
    ASSERT_EQ(h.jobs.size(), 1u);
    EXPECT_EQ(h.jobs[0].job.token, "tok-1");
}

// An access token with the given payload (its signature is never looked at).
std::string token_with(const std::string& payload) {
    // The payload is the middle one of three parts split by dots, in the URL form of Base64: '+'
    // becomes '-', '/' becomes '_' and the padding is cut. The parts "h" and "s" just fill the
    // other two places.
    std::string text = vantorel_core::encode_base64(payload);
    for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
    while (!text.empty() && text.back() == '=') text.pop_back();
    return "h." + text + ".s";
}

// A send whose token is due: the refresh runs on a worker against a loopback account service, the window's
// send returns at once with the draft in the composer, and the update step takes the outcome. A service that
// does not answer keeps the window signed in and says why; only a refusal shows the sign-in screen, and it
// stays there although this window finished a sign-in before; account.json keeps its record throughout.
TEST(SubmitPrompt, ATokenRefreshRunsOnAWorkerAndOnlyARefusalSignsOut) {
    // An expiry of 1 lies far in the past, so the send has to refresh first.
    const std::string due = R"({"access":"old","refresh":"r","expiresAt":1})";
    // The expiry is in seconds since 1970, and 4000000000 falls in the year 2096, so this token
    // stays valid while the test runs.
    const std::string fresh = token_with(R"({"sub":"u","exp":4000000000})");
    struct Case {
        const char* name;
        // A function, so that each answer is built when its case runs and handed straight to that
        // case's server.
        std::function<testing_support::ScriptedResponse()> answer;
        bool held;  // the service holds its answer until the test has seen the window go on
        bool sent;
        bool signed_in;
        // The start of the expected toast. In the "no answer" case it stops at the bracket,
        // because the reason behind it is the connection's own error text.
        std::string toast;
    };
    using testing_support::ScriptedResponse;
    // The 401 is the one answer here that signs the window out. 408 and 429 are also 4xx codes,
    // but count as a service that did not answer, as does a 200 whose token expired long ago (exp
    // 1000).
    const Case cases[] = {
        {"answers after a hang",
         [&] { return std::move(ScriptedResponse::streamed(200, "application/json").hold().chunk(
                   R"({"accessToken":")" + fresh + R"("})")); },
         true, true, true, ""},
        {"500", [] { return ScriptedResponse::with_body(500, "{}"); }, false, false, true,
         "The account service did not answer (HTTP 500)"},
        {"no answer", [] { return ScriptedResponse::hang_up(); }, false, false, true,
         "The account service did not answer ("},
        {"expired token",
         [] { return ScriptedResponse::with_body(200, R"({"accessToken":")" + token_with(R"({"exp":1000})") + "\"}"); },
         false, false, true, "The account service did not answer (refresh: the new token has expired already)"},
        {"408", [] { return ScriptedResponse::with_body(408, "timed out"); }, false, false, true,
         "The account service did not answer (HTTP 408)"},
        {"429", [] { return ScriptedResponse::with_body(429, "busy"); }, false, false, true,
         "The account service did not answer (HTTP 429)"},
        {"401", [] { return ScriptedResponse::with_body(401, R"({"error":"revoked"})"); }, false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::HttpServer service;
        service.enqueue(c.answer());
        SendHost h;
        std::vector<std::thread> workers;
        // The threads are collected instead of detached, so the test knows how many refreshes were
        // started and can join them before it looks at the outcome.
        h.host.services().start_thread = [&workers](std::function<void()> body) { workers.emplace_back(std::move(body)); };
        h.host.use_account_service(service.url());
        // The client is made again after the service's address is set, so that the window talks to
        // this case's server.
        h.view->account = h.host.services().make_account_client();
        // The expected toasts are written in English.
        h.view->language = vantorel_core::Language::English;
        std::filesystem::create_directories(h.view->account.account_path.parent_path());
        testing_support::write_file(h.view->account.account_path, due);
        // This window signed in earlier: the finished sign-in is in its slot.
        {
            std::lock_guard lock(h.view->signin_status->mutex);
            h.view->signin_status->state.status = "approved";
        }
        // Signed out for a moment, so that the finished sign-in can be taken once, just as it
        // would be in a window that had shown the sign-in screen.
        h.view->signed_in = false;
        ASSERT_TRUE(vantorel::account::take_approved_sign_in(*h.view));

        h.send("hello");
        // The window went on: nothing sent yet, the draft waits.
        EXPECT_EQ(h.view->input, "hello");
        EXPECT_TRUE(h.jobs.empty());
        EXPECT_TRUE(h.view->signed_in);
        // The marker for a refresh under way. While it is set a further send starts no worker,
        // which the count of 1 below shows.
        EXPECT_TRUE(h.view->token_refresh.has_value());
        // A second Enter while the refresh runs starts no second one.
        h.send("hello");
        EXPECT_EQ(workers.size(), 1u);
        // The held answer proves that the send did not wait for the service. The other cases need
        // no hold: their outcome is not taken before the update step below, however early the
        // worker ends.
        if (c.held) {
            ASSERT_TRUE(service.wait_for_requests(1, std::chrono::seconds(30)));
            service.release();
        }
        // Joined before the update step, so the outcome is certain to be there when that step
        // looks for it.
        for (std::thread& worker : workers) worker.join();
        h.entity.update([](shell::RootView& v, platform::ui::Context<shell::RootView>& cx) { shell::pump_events(v, cx); });
        EXPECT_FALSE(h.view->token_refresh.has_value());
        // The update step itself sends the waiting draft once the token is there; nobody presses
        // Enter again.
        EXPECT_EQ(h.jobs.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(h.jobs[0].job.token, fresh);
            EXPECT_EQ(h.view->input, "");
        } else {
            EXPECT_EQ(h.view->input, "hello");
            // A failed refresh leaves the stored record as it was, byte for byte, even after the
            // 401.
            EXPECT_EQ(testing_support::read_file(h.view->account.account_path), due);
        }
        // Later steps do not take the earlier sign-in again.
        for (int step = 0; step < 3; ++step)
            h.entity.update([](shell::RootView& v, platform::ui::Context<shell::RootView>& cx) { shell::pump_events(v, cx); });
        // Checked after three further steps: the approved sign-in still in its slot would
        // otherwise bring a refused window back in.
        EXPECT_EQ(h.view->signed_in, c.signed_in);
        if (!c.toast.empty()) {
            EXPECT_EQ(h.view->toast.substr(0, c.toast.size()), c.toast);
        }
        // On the sign-in screen an Enter reaches no send: no refresh goes out with the refused token.
        if (!c.signed_in) {
            for (int enter = 0; enter < 3; ++enter) h.send("hello");
            EXPECT_EQ(workers.size(), 1u);
            EXPECT_FALSE(h.view->token_refresh.has_value());
            EXPECT_TRUE(h.jobs.empty());
        }
        // One request for the whole case, whatever the repeated Enters did.
        EXPECT_EQ(service.request_count(), 1u);
    }
}

// An Enter pressed again while the send waits for its token is kept: the draft as it stands then is the
// one sent once the token came, through the one refresh already on its way.
TEST(SubmitPrompt, AnEnterPressedAgainWhileTheTokenIsRefreshedIsKept) {
    using testing_support::ScriptedResponse;
    const std::string fresh = token_with(R"({"sub":"u","exp":4000000000})");
    testing_support::HttpServer service;
    // Held until the second Enter is in; otherwise the answer might arrive before the draft is
    // changed.
    service.enqueue(std::move(ScriptedResponse::streamed(200, "application/json").hold().chunk(
        R"({"accessToken":")" + fresh + R"("})")));
    SendHost h;
    std::vector<std::thread> workers;
    h.host.services().start_thread = [&workers](std::function<void()> body) { workers.emplace_back(std::move(body)); };
    h.host.use_account_service(service.url());
    h.view->account = h.host.services().make_account_client();
    std::filesystem::create_directories(h.view->account.account_path.parent_path());
    testing_support::write_file(h.view->account.account_path, R"({"access":"old","refresh":"r","expiresAt":1})");

    h.send("hello");
    ASSERT_TRUE(h.view->token_refresh.has_value());
    // Replaces the draft while the refresh is running. The send that follows the refresh must read
    // the composer as it is then, not a copy taken at the first Enter.
    h.send("hello, and one more line");
    EXPECT_EQ(workers.size(), 1u);
    ASSERT_TRUE(service.wait_for_requests(1, std::chrono::seconds(30)));
    service.release();
    for (std::thread& worker : workers) worker.join();
    h.entity.update([](shell::RootView& v, platform::ui::Context<shell::RootView>& cx) { shell::pump_events(v, cx); });
    ASSERT_EQ(h.jobs.size(), 1u);
    EXPECT_EQ(h.jobs[0].job.token, fresh);
    ASSERT_FALSE(h.jobs[0].history.empty());
    // One job with the longer text: the first "hello" is neither sent on its own nor put in front.
    EXPECT_EQ(h.jobs[0].history.back(), AgentMessage::user_text("hello, and one more line"));
    EXPECT_EQ(h.view->input, "");
    EXPECT_EQ(service.request_count(), 1u);
}

// Wraps a delta in the shape of a streamed chat chunk: {"content":"x"} becomes data:
// {"choices":[{"delta":{"content":"x"}}]}. The delta must be valid JSON, as it is pasted in
// unchanged.
std::string sse_event(const std::string& delta) { return R"(data: {"choices":[{"delta":)" + delta + "}]}"; }

// The real worker on a thread, against the loopback gateway.
TEST(SubmitPrompt, BuiltinTurnRunsAgainstTheGateway) {
    testing_support::HttpServer server;
    // The script is one piece of text, a chunk with the finish reason "stop", and the end mark of
    // the stream. It asks for no tool, so one request is the whole turn, as checked at the end.
    server.enqueue(std::move(testing_support::ScriptedResponse::streamed()
                                 .sse_line(sse_event(R"({"content":"the answer"})"))
                                 .sse_line(R"(data: {"choices":[{"delta":{},"finish_reason":"stop"}]})")
                                 .sse_line("data: [DONE]")));
    agent::TurnServices services = agent::default_turn_services();
    // Builds the usual client for the role and changes just its address, so the request and the
    // reading of the stream are the real ones. The lambda refers to the local server, which must
    // outlive any worker that uses it.
    services.make_model = [&server](std::string_view role,
                                    std::string token) -> vantorel_core::Result<std::unique_ptr<agent::ChatModel>> {
        auto client = std::make_unique<agent::GatewayClient>(agent::hosted_client_for_role(role, token));
        client->base_url = server.url("/v1");
        return std::unique_ptr<agent::ChatModel>(std::move(client));
    };
    agent::install_turn_services(services);

    // Not a SendHost: its hook would catch the job, and here the worker has to run.
    vantorel::testing::RootViewHost host;
    auto entity = host.open_first();
    shell::RootView& v = view_of(entity);
    v.pane_roots = {host.project().string()};
    v.ensure_pane_slots();
    v.set_input("hi");
    submit_prompt(v);
    EXPECT_TRUE(v.pane_busy[0]->load());
    // The busy flag falls when the turn is done. The output and the history are read after that,
    // each under its own lock, since the worker writes them from another thread.
    ASSERT_TRUE(testing::eventually([&] { return !v.pane_busy[0]->load(); }));
    {
        std::lock_guard lock(v.pane_output[0]->mutex);
        EXPECT_NE(v.pane_output[0]->text.find("the answer"), std::string::npos) << v.pane_output[0]->text;
    }
    {
        std::lock_guard lock(v.pane_history[0]->mutex);
        ASSERT_FALSE(v.pane_history[0]->messages.empty());
        EXPECT_EQ(v.pane_history[0]->messages.back(), AgentMessage::assistant_text("the answer"));
    }
    EXPECT_EQ(server.requests().size(), 1u);
    // A lowered busy flag does not yet mean that the thread has ended. The test waits for the last
    // worker before it swaps the services back and lets the server go.
    ASSERT_TRUE(testing::eventually([] { return agent::live_workers() == 0; }));
    agent::install_turn_services(agent::default_turn_services());
}

// --- Command-line panes ----------------------------------------------------------------------------

struct CliHost : SendHost {
    // Puts a session straight into pane 0 without a switch, so no start notice appears and tests
    // can compare the whole message list. The cast relies on PaneAgent and CliKind using the same
    // numbers for the same agent. A failed ASSERT leaves this helper but not the test that called
    // it.
    void start(PaneAgent agent) {
        auto session = agent::CliSession::start(static_cast<vantorel_core::CliKind>(agent), host.project(),
                                                std::nullopt, agent::PermissionMode::Default, std::nullopt);
        ASSERT_TRUE(session.ok()) << session.error().message;
        view->pane_cli[0] = std::move(session).value();
        view->pane_agent[0] = agent;
    }
    testing::FakeAgents agents;
};

TEST(SubmitPrompt, CliSendReachesTheAgent) {
    CliHost h;
    h.agents.write_scenario("claude", nlohmann::json::object());
    h.start(PaneAgent::Claude);
    h.send(" hello ");
    // The trimmed question and an empty answer are shown at once, before the agent has replied.
    EXPECT_EQ(h.view->messages, (std::vector<ChatMessage>{{ChatRole::User, "hello"}, {ChatRole::Assistant, ""}}));
    EXPECT_EQ(h.view->input, "");
    EXPECT_TRUE(h.jobs.empty());
    // The agent is a separate process, so its recorded input is polled until one line holds both
    // the text and the "user" mark.
    ASSERT_TRUE(testing::eventually([&] {
        for (const std::string& line : h.agents.input_lines()) {
            if (line.find("hello") != std::string::npos && line.find("\"user\"") != std::string::npos) return true;
        }
        return false;
    }));
}

TEST(SubmitPrompt, OpenQuestionTakesTheTextEvenWhileBusy) {
    CliHost h;
    // The hold keeps the turn open, so the pane stays busy for the whole test.
    h.agents.write_scenario("codex", {{"turns", {{{{"hold", true}}}}}});
    h.start(PaneAgent::Codex);
    h.view->pane_cli[0]->send_user_turn("work", {});
    ASSERT_TRUE(h.view->pane_cli[0]->turn_open());
    // Two questions with no answer yet. The typed "A" fills the first and closes the card at once,
    // and the second is reported as unanswered. The text must not land in the queue although the
    // turn is open.
    h.view->pane_question[0] = agent::BridgeEvent::Question{
        "q1", {agent::AskQuestion{"", "Which?", {}, false}, agent::AskQuestion{"", "Why?", {}, false}}};
    h.view->pane_question_answers[0] = {std::nullopt, std::nullopt};
    h.send("A");
    EXPECT_FALSE(h.view->pane_question[0]);
    EXPECT_TRUE(h.view->pane_question_answers[0].empty());
    EXPECT_FALSE(h.view->queued_text[0]);
    EXPECT_EQ(h.view->messages.back(), (ChatMessage{ChatRole::User, "✅ Answers\n• Which?: A\n• Why?: (unanswered)"}));

    // Without a card, a busy pane queues.
    h.send("later");
    h.send("and more");
    // The turn is still open but the card is gone, so the same kind of send now queues, joined by
    // a line end.
    EXPECT_EQ(h.view->queued_text[0], "later\nand more");
    EXPECT_EQ(h.view->input, "");
}

TEST(SubmitPrompt, CliSendTakesImagesOnly) {
    CliHost h;
    h.agents.write_scenario("codex", nlohmann::json::object());
    h.start(PaneAgent::Codex);
    h.view->mentioned_files = {"notes.txt", "shot.PNG", "/abs/a.webp"};
    h.send("look");
    // The agent must get the relative image as a full path under the project folder.
    const std::string shot = (h.host.project() / "shot.PNG").string();
    // The text file is not sent and not lost: it stays among the mentioned files, while both
    // images are taken out.
    EXPECT_EQ(h.view->mentioned_files, (std::vector<std::string>{"notes.txt"}));
    // The message shows file names alone, so "/abs/a.webp" appears as "a.webp", although the
    // agent's arguments hold the full path.
    EXPECT_EQ(h.view->messages.front(), (ChatMessage{ChatRole::User, "look\n📎 shot.PNG  📎 a.webp"}));
    ASSERT_TRUE(testing::eventually([&] { return !h.agents.starts().empty(); }));
    const nlohmann::json argv = h.agents.starts().front()["argv"];
    EXPECT_NE(std::find(argv.begin(), argv.end(), shot), argv.end()) << argv.dump();
    EXPECT_NE(std::find(argv.begin(), argv.end(), "/abs/a.webp"), argv.end()) << argv.dump();

    // An image alone is a send; nothing at all is not.
    CliHost empty;
    empty.start(PaneAgent::Codex);
    empty.send("");
    EXPECT_TRUE(empty.view->messages.empty());
}

TEST(SubmitPrompt, LoginAndLogoutGoToTheTerminalOnCommandLinePanes) {
    // Made before the host, so that the terminal opened by the send runs the recording shell.
    const vantorel::testing::RecordingShell shell;
    const std::filesystem::path record = shell.record();

    CliHost h;
    h.agents.write_scenario("claude", nlohmann::json::object());
    h.start(PaneAgent::Claude);
    // The blanks around the command are trimmed before it is recognised. The terminal opens and
    // takes the focus away from the composer.
    h.send(" /login ");
    EXPECT_EQ(h.view->input, "");
    EXPECT_TRUE(h.view->terminal_open);
    EXPECT_FALSE(h.view->input_focused);
    h.send("/logout");
    // Both commands must be recorded, in the order sent. The file appears once the shell has
    // written to it, so its existence is tested before each read.
    ASSERT_TRUE(testing::eventually([&] {
        return std::filesystem::exists(record) &&
               testing_support::read_file(record) == "claude auth login\nclaude auth logout\n";
    })) << (std::filesystem::exists(record) ? testing_support::read_file(record) : "<nothing>");
    EXPECT_TRUE(h.view->messages.empty());

    CliHost codex;
    codex.start(PaneAgent::Codex);
    codex.view->terminal.reset();
    // Removes the lines of the Claude pane, so the comparison below sees the Codex command alone.
    std::filesystem::remove(record);
    codex.send("/login");
    ASSERT_TRUE(testing::eventually([&] {
        return std::filesystem::exists(record) && testing_support::read_file(record) == "codex login\n";
    }));

    // On a built-in pane they are prompts like any other.
    SendHost builtin;
    // The built-in agent has no login of its own, so the text goes to the model as typed.
    builtin.send("/login");
    ASSERT_EQ(builtin.jobs.size(), 1u);
    EXPECT_EQ(builtin.jobs[0].history.back(), AgentMessage::user_text("/login"));
}

}  // namespace
}  // namespace vantorel::engine
