// A turn's work lands in the session it began in: every way a busy pane comes to show something else lets
// the real worker, against a loopback gateway, go on for its own session or stops it there, each stored
// session file holds exactly its own messages, and the gateway's next request holds only the history of the
// session the pane then shows. Compaction changes the conversation only when its summary completed.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agent/gateway/gateway_client.hpp"
#include "agent/turn/jobs.hpp"
#include "agent/turn/model_roles.hpp"
#include "agent/turn/turn_services.hpp"
#include "engine/prompt_submit.hpp"
#include "engine/slash_commands.hpp"
#include "engine_test_support.hpp"
#include "gateway_window.hpp"
#include "handlers/agent_chips.hpp"
#include "handlers/agent_pane_handlers.hpp"
#include "handlers/choose_split_layout.hpp"
#include "handlers/sidebar_handlers.hpp"
#include "shell/picked_folder.hpp"
#include "shell/state_writer.hpp"
#include "shell_key_host.hpp"
#include "state/root_view.hpp"
#include "testing/http_server.hpp"
#include "vantorel_core/state/palette.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace {

using namespace std::chrono_literals;
using testing_support::ScriptedResponse;
using vantorel::shell::LeaveTurn;
using vantorel::shell::PaneAgent;
using vantorel::shell::RootView;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;
using vantorel_core::SplitLayout;
using vantorel::testing::Exchange;
using vantorel::testing::request_history;
using vantorel::testing::sse_text;
using vantorel::testing::GatewayWindow;

ChatMessage user(std::string text) { return {ChatRole::User, std::move(text)}; }
ChatMessage assistant(std::string text) { return {ChatRole::Assistant, std::move(text)}; }

// A whole answer at once.
ScriptedResponse answer(const std::string& text) {
    return std::move(ScriptedResponse::streamed()
                         .sse_line(sse_text(text))
                         .sse_line(R"(data: {"choices":[{"delta":{},"finish_reason":"stop"}]})")
                         .sse_line("data: [DONE]"));
}
// An answer that streams its first part, then waits for the test's release before the rest.
ScriptedResponse held_answer(const std::string& first, const std::string& rest) {
    return std::move(ScriptedResponse::streamed()
                         .sse_line(sse_text(first))
                         .hold()
                         .sse_line(sse_text(rest))
                         .sse_line(R"(data: {"choices":[{"delta":{},"finish_reason":"stop"}]})")
                         .sse_line("data: [DONE]"));
}

// What the model is given for a stored conversation.
Exchange model_history(const std::vector<ChatMessage>& messages) {
    Exchange out;
    for (const agent::AgentMessage& message : vantorel::engine::history_from_entries(messages))
        out.emplace_back(message.role == agent::MessageRole::User ? "user" : "assistant",
                         agent::concat_text_parts(message));
    return out;
}

// What a path leaves the pane showing, for the checks after it.
struct Outcome {
    std::string project;  // the project of the session the pane shows
    std::string label;    // that session
};

// Every way a busy pane comes to show something else. The first turn, "first s", streams "ANS[first s] part
// one" and holds; the way runs; the gateway lets the rest of the answer go. A way that keeps the turn bound
// stores the whole answer in "first s", one that stops it the part shown and the stop note. The pane then
// sends "next ask", whose request must carry only its own session's history.
TEST(TurnSessions, EveryWayABusyPaneShowsSomethingElseKeepsTheTurnInItsSession) {
    struct Way {
        const char* name;
        bool keeps_running;
        // The pane keeps showing the turn's session (a pane switch or layout only moves the focus), so the
        // message queued behind the turn is sent there when it ends; every other way puts it back into the
        // composer.
        bool queue_stays;
        std::function<void(GatewayWindow&)> before;  // setup before the first send (panes, stored sessions)
        std::function<Outcome(GatewayWindow&)> way;
    };
    const auto open_from_sidebar = [](GatewayWindow& h, const std::string& label) {
        const std::size_t row = h.project_row();
        h.set([&](RootView& v) { vantorel::handlers::open_session_in_active_pane(v, label, row); });
    };
    const auto store_second = [](GatewayWindow& h) {
        ASSERT_TRUE(vantorel_core::save_session(h.project(), "second s", {user("second s"), assistant("ANS[second s]")}).ok());
    };
    const auto new_session_label = [](GatewayWindow& h) { return Outcome{h.project(), h.view().session_label}; };
    // Two panes on the project: pane 0 shows "zero s", pane 1 (active) is where the first turn runs.
    const auto two_panes = [](GatewayWindow& h) {
        ASSERT_TRUE(vantorel_core::save_session(h.project(), "zero s", {user("zero s"), assistant("ANS[zero s]")}).ok());
        const std::size_t row = h.project_row();
        h.set([&](RootView& v) {
            vantorel::handlers::choose_split_layout(v, SplitLayout::LeftRight);
            v.pane_roots = {h.base.project().string(), h.base.project().string()};
            v.ensure_pane_slots();
            vantorel::handlers::open_session_in_active_pane(v, "zero s", row);
            v.switch_pane(1);
            v.session_label = "first s";
        });
    };
    const std::vector<Way> ways = {
        {"a stored session's row in the sidebar", true, false, store_second,
         [&](GatewayWindow& h) {
             open_from_sidebar(h, "second s");
             return Outcome{h.project(), "second s"};
         }},
        {"the sidebar row, then back to the running session", true, false, store_second,
         [&](GatewayWindow& h) {
             open_from_sidebar(h, "second s");
             open_from_sidebar(h, "first s");
             EXPECT_TRUE(h.view().detached_turns.empty()) << "the pane took its turn back";
             return Outcome{h.project(), "first s"};
         }},
        {"the pane's new-session button", false, false, {},
         [&](GatewayWindow& h) {
             h.window->click({platform::ui::ElementId("pane-new", 0)});
             h.window->run_until_idle();
             return new_session_label(h);
         }},
        {"the palette's new session", false, false, {},
         [&](GatewayWindow& h) {
             h.set([](RootView& v) {
                 v.palette_open = true;
                 v.palette_query.clear();
                 v.palette_selection = vantorel_core::kPaletteNewSession;
             });
             h.press("enter");
             return new_session_label(h);
         }},
        {"/new", false, false, {},
         [&](GatewayWindow& h) {
             h.set([](RootView& v) { v.set_input("/new"); });
             h.press("enter");
             return new_session_label(h);
         }},
        {"a folder picked for the pane", false, false, {},
         [&](GatewayWindow& h) {
             const std::filesystem::path other = h.base.root() / "other";
             std::filesystem::create_directories(other);
             vantorel::shell::apply_picked_folder(h.root, 0, other.string());
             h.redraw();
             return Outcome{"other", h.view().session_label};
         }},
        {"the agent switched, and back", false, false, {},
         [&](GatewayWindow& h) {
             h.set([](RootView& v) { vantorel::handlers::on_provider_chip_click(v, 0, PaneAgent::Codex); });
             EXPECT_EQ(h.view().pane_agent[0], PaneAgent::Codex);
             h.set([](RootView& v) { vantorel::handlers::on_provider_chip_click(v, 0, PaneAgent::Codex); });
             EXPECT_EQ(h.view().pane_agent[0], PaneAgent::Builtin);
             return Outcome{h.project(), "first s"};
         }},
        {"a phone's send to a command-line session", false, false, {},
         [&](GatewayWindow& h) {
             auto sends = std::make_shared<std::vector<vantorel::shell::RemoteSend>>();
             sends->push_back({"codex:phone-1", "from the phone", {}});
             h.base.services().take_relay_messages = [sends](const std::function<bool(std::string_view)>&) {
                 return std::exchange(*sends, {});
             };
             h.base.install();
             h.step();
             EXPECT_EQ(h.view().pane_agent[0], PaneAgent::Codex);
             h.base.services().take_relay_messages = nullptr;
             h.base.install();
             h.set([](RootView& v) { vantorel::handlers::on_provider_chip_click(v, 0, PaneAgent::Codex); });
             return Outcome{h.project(), "first s"};
         }},
        {"a layout without the busy pane", true, true, two_panes,
         [&](GatewayWindow& h) {
             h.set([](RootView& v) { vantorel::handlers::choose_split_layout(v, SplitLayout::Single); });
             EXPECT_EQ(h.view().active_pane, 0u);
             return Outcome{h.project(), "zero s"};
         }},
        {"a phone's pane switch", true, true, two_panes,
         [&](GatewayWindow& h) {
             h.set([](RootView& v) { v.switch_pane_remote(0); });
             return Outcome{h.project(), "zero s"};
         }},
        {"another pane opening the running session", true, true, two_panes,
         [&](GatewayWindow& h) {
             h.set([](RootView& v) { v.switch_pane(0); });
             open_from_sidebar(h, "first s");
             EXPECT_EQ(h.view().active_pane, 1u) << "the pane that shows it comes forward";
             return Outcome{h.project(), "first s"};
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        vantorel::engine::testing::FakeAgents agents;
        agents.write_scenario("codex", nlohmann::json::object());
        GatewayWindow host;
        if (way.before) way.before(host);
        if (host.view().session_label.empty()) host.set([](RootView& v) { v.session_label = "first s"; });
        const std::size_t pane = host.view().active_pane;
        host.gateway.enqueue(held_answer("ANS[first s] part one", " part two"));
        if (way.queue_stays) host.gateway.enqueue(answer("ANS[next]"));
        host.send("first s");
        host.set([](RootView& v) { v.set_input("queued ask"); });
        host.set([](RootView& v) { vantorel::engine::submit_prompt(v); });
        ASSERT_EQ(host.view().queued_text[pane], "queued ask");
        host.wait_for_output(pane, "part one");

        const Outcome shown = way.way(host);
        host.gateway.release();
        host.settle_turns();
        ASSERT_EQ(host.gateway.request_count(), way.queue_stays ? 2u : 1u)
            << "only a pane that still shows the turn's session sends the message queued behind it";

        const std::string first_answer = way.keeps_running ? "ANS[first s] part one part two"
                                                           : "ANS[first s] part one" + host.stopped_note();
        std::vector<ChatMessage> first = host.stored("first s");
        ASSERT_GE(first.size(), 2u);
        EXPECT_EQ(first[0], user("first s"));
        EXPECT_EQ(first[1], assistant(first_answer));
        if (way.queue_stays) {
            // Sent behind the turn in its own session, its answer there too.
            EXPECT_EQ(first, (std::vector<ChatMessage>{user("first s"), assistant(first_answer), user("queued ask"),
                                                       assistant("ANS[next]")}));
        } else {
            EXPECT_EQ(host.view().input, "queued ask") << "the queued message is back in the composer";
            EXPECT_FALSE(host.view().queued_text[host.view().active_pane]);
            if (shown.label != "first s") {
                EXPECT_EQ(first.size(), 2u) << "nothing else lands in the left session";
            }
        }
        if (shown.label != "first s") {
            for (const ChatMessage& message : host.stored(shown.label, shown.project))
                EXPECT_EQ(message.text.find("first s"), std::string::npos) << message.text;
        }

        // The next send in the pane: its request holds the shown session's history and nothing else.
        host.gateway.enqueue(answer("ANS[last]"));
        const std::size_t before = host.gateway.request_count();
        host.set([](RootView& v) { v.set_input("last ask"); });
        host.set([](RootView& v) { vantorel::engine::submit_prompt(v); });
        host.settle_turns();
        ASSERT_EQ(host.gateway.request_count(), before + 1);
        // The first answer titles a new session, so its label is read again.
        const std::vector<ChatMessage> after = host.stored(host.view().session_label, shown.project);
        ASSERT_GE(after.size(), 2u);
        EXPECT_EQ(after[after.size() - 2], user("last ask"));
        EXPECT_EQ(after.back(), assistant("ANS[last]"));
        const std::vector<ChatMessage> sent_with(after.begin(), after.end() - 1);
        EXPECT_EQ(request_history(host.gateway.requests().back()), model_history(sent_with));
        if (shown.label != "first s") {
            EXPECT_EQ(host.stored("first s")[1], assistant(first_answer)) << "the first session is not touched again";
        }
    }
}

// A pane without a folder keeps its draft and says why it does not send, also when it shows a stored
// session opened from the sidebar.
TEST(TurnSessions, APaneWithoutAFolderDoesNotSend) {
    GatewayWindow host;
    ASSERT_TRUE(vantorel_core::save_session(host.project(), "stored s", {user("old"), assistant("ANS[old]")}).ok());
    const std::size_t row = host.project_row();
    host.set([&](RootView& v) {
        v.pane_roots = {std::nullopt};
        vantorel::handlers::open_session_in_active_pane(v, "stored s", row);
        v.set_input("hello there");
        vantorel::engine::submit_prompt(v);
    });
    EXPECT_EQ(host.view().input, "hello there");
    EXPECT_FALSE(host.view().pane_busy[0]->load());
    EXPECT_TRUE(host.has("composer-no-folder"));
    EXPECT_TRUE(host.shows_text(vantorel_core::i18n_lookup(host.view().language, "composer.no_folder")));
    EXPECT_EQ(host.gateway.request_count(), 0u);
    EXPECT_EQ(host.stored("stored s"), (std::vector<ChatMessage>{user("old"), assistant("ANS[old]")}));

    host.set([&](RootView& v) { v.pane_roots = {host.base.project().string()}; });
    EXPECT_FALSE(host.has("composer-no-folder"));
}

// "/compact" on a stored conversation of eight messages: only a summary that completed replaces the older
// messages for the model; a stopped, cut off, failed or timed-out one leaves the model's history as it was
// and says so. Every case keeps every message in the stored session file, the older ones included.
TEST(TurnSessions, CompactionChangesTheConversationOnlyWhenItCompleted) {
    struct Case {
        const char* name;
        std::function<ScriptedResponse()> summary;
        std::function<void(GatewayWindow&)> during;  // while the summary streams
        bool replaced;
        std::string note_key;  // the line the pane shows after the summary's text; empty for none
        std::optional<std::chrono::milliseconds> deadline;
    };
    const std::vector<Case> cases = {
        {"completed", [] { return answer("SUMMARY: the user asked"); }, {}, true, "", std::nullopt},
        {"stopped",
         [] { return std::move(ScriptedResponse::streamed().sse_line(sse_text("PARTIAL SUMMARY: the user ")).stall()); },
         [](GatewayWindow& h) {
             h.wait_for_output(0, "PARTIAL");
             h.set([](RootView& v) { v.stop_turn(); });
         },
         false, "turn.stopped", std::nullopt},
        {"cut off",  // the stream ends without a finish reason or "[DONE]"
         [] { return std::move(ScriptedResponse::streamed().sse_line(sse_text("PARTIAL SUMMARY: the user "))); }, {},
         false, "compact.cut_off", std::nullopt},
        {"broken off", [] {
             return std::move(
                 ScriptedResponse::streamed().sse_line(sse_text("PARTIAL SUMMARY: the user ")).close_abruptly());
         },
         {}, false, "compact.failed", std::nullopt},
        {"failed", [] { return ScriptedResponse::with_body(500, R"({"error":"boom"})"); }, {}, false, "compact.failed",
         std::nullopt},
        {"timed out",
         [] {
             return std::move(ScriptedResponse::streamed()
                                  .delay(20ms)
                                  .sse_line(sse_text("PARTIAL SUMMARY: the user "))
                                  .sse_line(sse_text("more"))
                                  .stall());
         },
         {}, false, "compact.timed_out", 0ms},
    };
    const std::vector<ChatMessage> eight = vantorel::engine::testing::conversation(8, "m");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GatewayWindow host;
        host.stream_deadline = c.deadline;
        ASSERT_TRUE(vantorel_core::save_session(host.project(), "long s", eight).ok());
        const std::size_t row = host.project_row();
        host.set([&](RootView& v) { vantorel::handlers::open_session_in_active_pane(v, "long s", row); });
        host.gateway.enqueue(c.summary());
        host.set([](RootView& v) { v.set_input("/compact"); });
        host.press("enter");
        if (c.during) c.during(host);
        host.settle_turns();
        // The enter ran the compaction: its request went out (a quick answer may end it before any look at
        // the busy flag).
        ASSERT_EQ(host.gateway.requests().size(), 1u) << "the compaction ran";
        host.stream_deadline.reset();  // the next turn's answer streams in full

        const std::string shown = host.view().messages.back().text;
        if (!c.note_key.empty()) {
            const std::string note(vantorel_core::i18n_lookup(host.view().language, c.note_key));
            EXPECT_NE(shown.find(note.substr(0, note.find('{'))), std::string::npos) << shown;
        }
        // Every message stays in the stored session, the hidden older ones first.
        std::vector<ChatMessage> file = host.stored("long s");
        ASSERT_GE(file.size(), eight.size() + 1);
        EXPECT_EQ(std::vector<ChatMessage>(file.begin(), file.begin() + 8), eight);

        // The model's next request: the summary in place of the older messages, or every message.
        host.gateway.enqueue(answer("ANS[hello]"));
        host.send("HELLO");
        host.settle_turns();
        const Exchange sent = request_history(host.gateway.requests().back());
        std::string joined;
        for (const auto& [role, text] : sent) joined += role + ":" + text + "|";
        if (c.replaced) {
            EXPECT_NE(joined.find("[Earlier conversation summary]\nSUMMARY: the user asked\n\n"), std::string::npos)
                << joined;
            EXPECT_EQ(joined.find("user:m0|"), std::string::npos) << joined;
        } else {
            EXPECT_EQ(joined.find("[Earlier conversation summary]"), std::string::npos) << joined;
            EXPECT_NE(joined.find("user:m0|"), std::string::npos) << joined;
        }
        file = host.stored("long s");
        EXPECT_EQ(std::vector<ChatMessage>(file.begin(), file.begin() + 8), eight);
        EXPECT_EQ(file.back(), assistant("ANS[hello]"));

        // A load brings the older messages back as older history.
        host.set([&](RootView& v) {
            vantorel::handlers::open_session_in_active_pane(v, "zzz other", row);
            vantorel::handlers::open_session_in_active_pane(v, "long s", row);
        });
        std::vector<ChatMessage> whole = host.view().older_messages;
        whole.insert(whole.end(), host.view().messages.begin(), host.view().messages.end());
        EXPECT_EQ(whole, file);

        // The model is given the same conversation after a load as before it: the summary (when one
        // completed) and the messages from those it kept on, and never a notice of the window's own.
        Exchange expected = sent;
        expected.emplace_back("assistant", "ANS[hello]");
        for (const char* way : {"the sidebar away and back", "a restart"}) {
            SCOPED_TRACE(way);
            if (std::string_view(way) == "a restart") {
                host.with_view([](RootView& v, auto&) {
                    v.save_state();
                    v.save_ui_settings();
                });
                ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
                host.reopen();
                host.set(vantorel::testing::settle);
                ASSERT_EQ(host.view().session_label, "long s") << "the restart shows the session again";
            }
            const std::string ask = std::string("AFTER ") + way;
            host.gateway.enqueue(answer("ANS[" + ask + "]"));
            host.send(ask);
            host.settle_turns();
            expected.emplace_back("user", ask);
            const Exchange again = request_history(host.gateway.requests().back());
            EXPECT_EQ(again, expected);
            for (const auto& [role, text] : again) {
                EXPECT_EQ(text.find("📦"), std::string::npos) << role << ": " << text;
                EXPECT_EQ(text.find("PARTIAL"), std::string::npos) << role << ": " << text;
                EXPECT_EQ(text.find("⏹"), std::string::npos) << role << ": " << text;
                EXPECT_EQ(text.find("⚠"), std::string::npos) << role << ": " << text;
            }
            expected.emplace_back("assistant", "ANS[" + ask + "]");
        }
    }
}

// A shell command the model asks to run, once the test lets the held response go on.
ScriptedResponse held_command(const std::string& command) {
    return std::move(ScriptedResponse::streamed()
                         .hold()
                         .sse_line(R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"id":"call_1","type":"function",)"
                                   R"("function":{"name":"bash","arguments":"{\"command\":\")" +
                                   command + R"(\"}"}}]}}]})")
                         .sse_line(R"(data: {"choices":[{"delta":{},"finish_reason":"tool_calls"}]})")
                         .sse_line("data: [DONE]"));
}

std::size_t session_index(const RootView& view, std::size_t row, const std::string& label) {
    const std::vector<std::string>& sessions = view.projects.at(row).sessions;
    return static_cast<std::size_t>(std::find(sessions.begin(), sessions.end(), label) - sessions.begin());
}

// A turn that asks to run a command after its pane moved on to another session belongs to its own session:
// the dock does not show the request in the session shown, the status row and the session's sidebar row
// name it, the notice opens it, and the decision line is stored in that session's file only.
TEST(TurnSessions, ABackgroundTurnsApprovalIsAnsweredInItsOwnSession) {
    struct Way {
        const char* name;
        std::function<void(GatewayWindow&)> answer;
    };
    const std::vector<Way> ways = {
        {"the notice opens the session, whose dock answers",
         [](GatewayWindow& h) {
             h.click("waiting-elsewhere");
             EXPECT_EQ(h.view().session_label, "first s") << "the notice opened the session that asks";
             // The opened session's dock shows the request once the window has taken the turn back.
             ASSERT_TRUE(vantorel::engine::testing::eventually([&] {
                 h.step();
                 h.redraw();
                 return h.has("perm-approve");
             }));
             h.click("perm-approve");
         }},
        {"the phone answers while the session is not shown",
         [](GatewayWindow& h) {
             // Addressed, as the relay node queues it, to the session whose turn asks.
             auto answers = std::make_shared<std::vector<vantorel::shell::RemotePermissionAnswer>>(
                 std::vector<vantorel::shell::RemotePermissionAnswer>{
                     {vantorel_core::session_file_stem(h.project(), "first s"), "current", true}});
             h.base.services().take_relay_permission_answers = [answers](const auto& wanted) {
                 std::vector<vantorel::shell::RemotePermissionAnswer> taken;
                 std::erase_if(*answers, [&](const vantorel::shell::RemotePermissionAnswer& answer) {
                     if (!wanted(answer)) return false;
                     taken.push_back(answer);
                     return true;
                 });
                 return taken;
             };
             h.base.install();
             h.step();
             EXPECT_EQ(h.view().session_label, "second s") << "the window shows what it showed";
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        GatewayWindow host;
        const std::vector<ChatMessage> second = {user("second s"), assistant("ANS[second s]")};
        ASSERT_TRUE(vantorel_core::save_session(host.project(), "second s", second).ok());
        host.set([](RootView& v) { v.session_label = "first s"; });
        host.gateway.enqueue(held_command("echo approved-run"));
        host.gateway.enqueue(answer("All done."));
        host.send("first s");
        ASSERT_TRUE(host.gateway.wait_for_requests(1, 20s));
        const std::size_t row = host.project_row();
        host.set([&](RootView& v) { vantorel::handlers::open_session_in_active_pane(v, "second s", row); });
        ASSERT_EQ(host.view().detached_turns.size(), 1u);
        host.gateway.release();
        ASSERT_TRUE(vantorel::engine::testing::eventually([&] {
            host.step();
            host.redraw();
            return host.has("waiting-elsewhere");
        }));
        EXPECT_FALSE(host.has("perm-approve")) << "the dock does not ask in the session shown";
        EXPECT_NE(host.element("waiting-elsewhere").text.find("first s"), std::string::npos)
            << host.element("waiting-elsewhere").text;
        host.set([&](RootView& v) {
            vantorel_core::SidebarProject& listed = v.projects.at(row);
            listed.expanded = true;
            if (std::find(listed.sessions.begin(), listed.sessions.end(), "first s") == listed.sessions.end())
                listed.sessions.insert(listed.sessions.begin(), "first s");
        });
        const std::size_t j = session_index(host.view(), row, "first s");
        EXPECT_FALSE(host.window->find({platform::ui::ElementId("session-waiting", row * 1000 + j)}).empty())
            << "the session's sidebar row shows that it waits";

        way.answer(host);
        host.settle_turns();
        ASSERT_EQ(host.gateway.request_count(), 2u);
        EXPECT_NE(host.gateway.requests()[1].body.find("approved-run"), std::string::npos) << "the command ran";
        const std::vector<ChatMessage> first = host.stored("first s");
        ASSERT_EQ(first.size(), 3u);
        EXPECT_EQ(first[0], user("first s"));
        EXPECT_EQ(first[1], assistant("✓ Approved — running: echo approved-run"));
        EXPECT_NE(first[2].text.find("All done."), std::string::npos) << first[2].text;
        EXPECT_EQ(host.stored("second s"), second) << "nothing lands in the session shown";
        host.redraw();
        EXPECT_FALSE(host.has("waiting-elsewhere"));
    }
}

// Archiving a session whose turn runs, shown in its pane or gone on without one: the turn stops, and the
// session stays archived: not in the index, no file, not listed, also after the turn's end and a restart.
TEST(TurnSessions, ArchivingASessionDuringItsTurnStopsTheTurnAndStaysArchived) {
    for (const bool detached : {false, true}) {
        SCOPED_TRACE(detached ? "the pane moved on, the turn went on" : "the pane shows the session");
        GatewayWindow host;
        ASSERT_TRUE(vantorel_core::save_session(host.project(), "second s", {user("second s"), assistant("ANS[second s]")}).ok());
        host.set([](RootView& v) { v.session_label = "first s"; });
        host.gateway.enqueue(held_answer("ANS[first s] part one", " part two"));
        host.send("first s");
        host.wait_for_output(0, "part one");
        const std::size_t row = host.project_row();
        // Listed as the sidebar lists every stored session.
        host.set([&](RootView& v) {
            std::vector<std::string>& listed = v.projects.at(row).sessions;
            for (const char* label : {"first s", "second s"})
                if (std::find(listed.begin(), listed.end(), label) == listed.end()) listed.insert(listed.begin(), label);
        });
        if (detached) host.set([&](RootView& v) { vantorel::handlers::open_session_in_active_pane(v, "second s", row); });
        host.with_view([&](RootView& v, auto&) {
            vantorel::handlers::archive_session(v, row, session_index(v, row, "first s"), "first s");
        });
        host.redraw();
        host.gateway.release();
        host.settle_turns();
        host.step();
        ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(20s));

        const auto indexed = [&] {
            for (const vantorel_core::SessionMeta& meta : vantorel_core::load_session_index())
                if (meta.project == host.project() && meta.label == "first s") return true;
            return false;
        };
        EXPECT_FALSE(indexed());
        EXPECT_TRUE(host.stored("first s").empty());
        const std::vector<std::string>& listed = host.view().projects.at(row).sessions;
        EXPECT_EQ(std::find(listed.begin(), listed.end(), "first s"), listed.end());
        EXPECT_NE(host.view().session_label, "first s");
        EXPECT_EQ(host.stored("second s"), (std::vector<ChatMessage>{user("second s"), assistant("ANS[second s]")}));

        host.with_view([](RootView& v, auto&) {
            v.save_state();
            v.save_ui_settings();
        });
        ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
        host.reopen();
        host.set(vantorel::testing::settle);
        const std::size_t again = host.project_row();
        const std::vector<std::string>& after = host.view().projects.at(again).sessions;
        EXPECT_EQ(std::find(after.begin(), after.end(), "first s"), after.end()) << "listed again after a restart";
        EXPECT_FALSE(indexed());
    }
}

// One session is open in one pane of the whole program: a second window that opens a session the first
// shows (or runs a turn for) leaves what it shows as it is and brings the first window's pane forward, so
// the two never store over each other.
TEST(TurnSessions, ASessionOpenInAnotherWindowIsShownThere) {
    struct Way {
        const char* name;
        bool turn_running;  // the first window's turn runs, bound to the session
        bool detached;      // and its pane moved on
    };
    const Way ways[] = {
        {"the first window shows it", false, false},
        {"the first window runs a turn for it", true, false},
        {"the first window's turn goes on for it without a pane", true, true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        GatewayWindow host;
        ASSERT_TRUE(vantorel_core::save_session(host.project(), "first s", {user("old"), assistant("ANS[old]")}).ok());
        ASSERT_TRUE(vantorel_core::save_session(host.project(), "zero s", {user("zero s"), assistant("ANS[zero s]")}).ok());
        const std::size_t row = host.project_row();
        host.set([&](RootView& v) { vantorel::handlers::open_session_in_active_pane(v, "first s", row); });
        if (way.turn_running) {
            host.gateway.enqueue(held_answer("ANS[first s] part one", " part two"));
            host.send("ask one");
            host.wait_for_output(0, "part one");
        }
        if (way.detached) host.set([&](RootView& v) { vantorel::handlers::open_session_in_active_pane(v, "zero s", row); });

        // The second window, on the same folder, shows a session of its own.
        platform::ui::Entity<RootView> second = host.base.open_new_window(host.base.project().string());
        second.update([&](RootView& v, platform::ui::Context<RootView>&) {
            v.ensure_pane_slots();
            vantorel::handlers::open_session_in_active_pane(v, "zero s", v.find_or_add_project(host.project()));
        });
        if (way.detached) {
            // "zero s" is the first window's now; the second one shows another session.
            EXPECT_NE(second.read().session_label, "zero s");
        }
        const std::string second_before = second.read().session_label;
        const std::vector<ChatMessage> second_messages = second.read().messages;
        second.update([&](RootView& v, platform::ui::Context<RootView>&) {
            vantorel::handlers::open_session_in_active_pane(v, "first s", v.find_or_add_project(host.project()));
        });
        EXPECT_EQ(second.read().session_label, second_before) << "the second window keeps what it showed";
        EXPECT_EQ(second.read().messages, second_messages);
        EXPECT_EQ(host.view().session_label, "first s") << "the first window shows the session";
        EXPECT_TRUE(host.view().detached_turns.empty()) << "its pane took the turn back";

        host.gateway.release();
        host.settle_turns();
        host.gateway.enqueue(answer("ANS[two]"));
        host.send("ask two");
        host.settle_turns();
        std::vector<ChatMessage> expected = {user("old"), assistant("ANS[old]")};
        if (way.turn_running) {
            expected.push_back(user("ask one"));
            expected.push_back(assistant("ANS[first s] part one part two"));
        }
        expected.push_back(user("ask two"));
        expected.push_back(assistant("ANS[two]"));
        second.update([](RootView& v, platform::ui::Context<RootView>&) { v.save_state(); });
        ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
        EXPECT_EQ(host.stored("first s"), expected) << "the file holds every exchange";
    }
}


// A turn or compaction still running when the program ends: a quit stores the answer so far with the stop
// note; before that, every save while it runs stores it as interrupted, which is what a start after a kill
// (no way out at all) finds instead of an empty answer or a compaction that never ends.
TEST(TurnSessions, AnEndMidTurnStoresTheAnswerSoFarStoppedOrElseInterrupted) {
    struct Case {
        const char* name;
        std::function<void(GatewayWindow&)> start;
        std::string shown;  // what the turn shows before the end
    };
    const std::vector<ChatMessage> eight = vantorel::engine::testing::conversation(8, "m");
    const Case cases[] = {
        {"a turn", [](GatewayWindow& h) {
             h.gateway.enqueue(held_answer("ANS[ask] w7", " w8"));
             h.send("ask");
         }, "ANS[ask] w7"},
        {"a compaction", [&](GatewayWindow& h) {
             h.gateway.enqueue(std::move(
                 ScriptedResponse::streamed().sse_line(sse_text("PARTIAL SUMMARY")).stall()));
             h.set([](RootView& v) { v.set_input("/compact"); });
             h.press("enter");
         }, "PARTIAL SUMMARY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GatewayWindow host;
        ASSERT_TRUE(vantorel_core::save_session(host.project(), "s", eight).ok());
        const std::size_t row = host.project_row();
        host.set([&](RootView& v) { vantorel::handlers::open_session_in_active_pane(v, "s", row); });
        c.start(host);
        host.wait_for_output(0, c.shown);
        // A save while it runs, as the update loop makes one.
        host.step();
        host.set([](RootView& v) {
            v.sync_output_buffers();
            v.save_state();
        });
        ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
        const std::string interrupted =
            "\n" + std::string(vantorel_core::i18n_lookup(host.view().language, "turn.interrupted")) + "\n";
        std::vector<ChatMessage> file = host.stored("s");
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(file.back().role, ChatRole::Assistant);
        EXPECT_NE(file.back().text.find(c.shown + interrupted), std::string::npos) << file.back().text;
        EXPECT_EQ(host.view().messages.back().text.find(interrupted), std::string::npos) << "the window shows the turn running";

        // The quit ends it as Stop does.
        host.with_view([&](RootView& v, auto&) { v.quit_saving(host.base.app()); });
        ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
        file = host.stored("s");
        ASSERT_FALSE(file.empty());
        EXPECT_NE(file.back().text.find(c.shown), std::string::npos) << file.back().text;
        EXPECT_TRUE(file.back().text.ends_with(host.stopped_note())) << file.back().text;
        EXPECT_EQ(file.back().text.find(interrupted), std::string::npos) << file.back().text;
    }
}

}  // namespace
