// One conversation is one thing for the whole program: windows on one folder never give two conversations
// one session, and what the model is sent of a conversation is what its file holds, notes left out. Real
// windows over temporary folders, their turns on real workers against a loopback gateway.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "agent/turn/jobs.hpp"
#include "engine/prompt_submit.hpp"
#include "engine_test_support.hpp"
#include "gateway_window.hpp"
#include "handlers/sidebar_handlers.hpp"
#include "shell/picked_folder.hpp"
#include "shell/state_writer.hpp"
#include "state/root_view.hpp"
#include "testing/http_server.hpp"
#include "vantorel_core/store/project_keys.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/store/window_store.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace {

using namespace std::chrono_literals;
using testing_support::ScriptedResponse;
using vantorel::shell::RootView;
using vantorel::testing::GatewayWindow;
using vantorel::testing::request_history;
using vantorel::testing::sse_text;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

ChatMessage user(std::string text) { return {ChatRole::User, std::move(text)}; }
ChatMessage assistant(std::string text) { return {ChatRole::Assistant, std::move(text)}; }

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

// A turn that asks to run `command`, held until the test's release.
ScriptedResponse held_command(const std::string& command) {
    return std::move(ScriptedResponse::streamed()
                         .hold()
                         .sse_line(R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"id":"call_1","type":"function",)"
                                   R"("function":{"name":"bash","arguments":"{\"command\":\")" +
                                   command + R"(\"}"}}]}}]})")
                         .sse_line(R"(data: {"choices":[{"delta":{},"finish_reason":"tool_calls"}]})")
                         .sse_line("data: [DONE]"));
}

// What the model is given for a stored conversation.
vantorel::testing::Exchange model_history(const std::vector<ChatMessage>& messages) {
    vantorel::testing::Exchange out;
    for (const agent::AgentMessage& message : vantorel::engine::history_from_entries(messages))
        out.emplace_back(message.role == agent::MessageRole::User ? "user" : "assistant",
                         agent::concat_text_parts(message));
    return out;
}

using View = platform::ui::Entity<RootView>;

void in(View& view, const std::function<void(RootView&)>& change) {
    view.update([&](RootView& v, platform::ui::Context<RootView>&) { change(v); });
}

// Update steps until no turn runs in `view` and every save is written.
void settle(GatewayWindow& host, View& view) {
    ASSERT_TRUE(vantorel::engine::testing::eventually([&] {
        host.step();
        const RootView& v = view.read();
        for (std::size_t pane = 0; pane < v.pane_busy.size(); ++pane)
            if (v.pane_busy[pane]->load() || v.pane_was_busy[pane]) return false;
        return v.detached_turns.empty() && agent::live_workers() == 0;
    }));
    in(view, [](RootView& v) { v.save_state(); });
    ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
}

// Two windows on one folder, each starting a new session: the labels, and the titles their first lines
// give, are chosen against the other window too, though its sidebar learns of them only at its next sync.
// So each window's exchanges stay in a file of their own and neither overwrites the other's.
TEST(OneConversation, TwoWindowsOnOneFolderNeverShareASession) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;  // the first lines the two windows send; none: nothing is sent
    };
    const Case cases[] = {
        {"two new sessions, nothing sent", {}},
        {"the same first line in both", {"same line", "same line"}},
        {"first lines that differ", {"one line", "other line"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GatewayWindow host;
        View first = *host.root.upgrade();
        View second = host.base.open_new_window(host.base.project().string());
        in(second, [](RootView& v) { v.ensure_pane_slots(); });
        View windows[] = {first, second};
        for (View& window : windows) in(window, [&](RootView& v) { v.start_new_session(host.base.app().clock().now()); });
        EXPECT_NE(first.read().session_label, second.read().session_label);

        for (std::size_t w = 0; w < c.lines.size(); ++w) {
            host.gateway.enqueue(answer("ANS[" + std::to_string(w) + "]"));
            in(windows[w], [&](RootView& v) {
                v.set_input(c.lines[w]);
                vantorel::engine::submit_prompt(v);
            });
            settle(host, windows[w]);
        }
        // A second exchange in each, after both were titled.
        for (std::size_t w = 0; w < c.lines.size(); ++w) {
            host.gateway.enqueue(answer("ANS[next " + std::to_string(w) + "]"));
            in(windows[w], [&](RootView& v) {
                v.set_input("next " + std::to_string(w));
                vantorel::engine::submit_prompt(v);
            });
            settle(host, windows[w]);
        }
        for (View& window : windows) settle(host, window);

        const std::string label_one = first.read().session_label;
        const std::string label_two = second.read().session_label;
        EXPECT_NE(label_one, label_two);
        if (c.lines.empty()) continue;
        EXPECT_EQ(label_one, c.lines[0]);
        for (std::size_t w = 0; w < 2; ++w) {
            const std::string label = windows[w].read().session_label;
            const std::string n = std::to_string(w);
            EXPECT_EQ(host.stored(label), (std::vector<ChatMessage>{user(c.lines[w]), assistant("ANS[" + n + "]"),
                                                                    user("next " + n), assistant("ANS[next " + n + "]")}))
                << label;
        }
        // The second window's next request held its own conversation only.
        const std::vector<vantorel::testing::Exchange> sent = {
            request_history(host.gateway.requests().back())};
        EXPECT_EQ(sent[0], (vantorel::testing::Exchange{{"user", c.lines[1]}, {"assistant", "ANS[1]"}, {"user", "next 1"}}));
        std::size_t entries = 0;
        for (const vantorel_core::SessionMeta& meta : vantorel_core::load_session_index())
            if (meta.project == host.project() && (meta.label == label_one || meta.label == label_two)) ++entries;
        EXPECT_EQ(entries, 2u) << "one index entry each";
    }
}

// Two folders of one base name are two projects: the one known first keeps the sessions stored under the
// base name, the other lists, opens and stores only its own, and a send there never reaches the first one's
// files or its window.
TEST(OneConversation, TwoFoldersOfOneBaseNameNeverShareSessions) {
    GatewayWindow host;
    const std::string base_name = host.project();
    const std::vector<ChatMessage> old = {user("old ask"), assistant("ANS[old]")};
    ASSERT_TRUE(vantorel_core::save_session(base_name, "old x", old).ok());
    const std::filesystem::path y = host.base.root() / "other" / base_name;
    std::filesystem::create_directories(y);

    View x_window = *host.root.upgrade();
    View y_window = host.base.open_new_window(y.string());
    in(y_window, [](RootView& v) { v.ensure_pane_slots(); });
    const std::string y_key = *y_window.read().pane_project(0);
    EXPECT_NE(y_key, base_name);
    EXPECT_EQ(*x_window.read().pane_project(0), base_name) << "the folder known first keeps its key";
    // The other folder's project is its own row, which lists none of the first folder's sessions.
    const std::vector<vantorel_core::SidebarProject>& listed = y_window.read().projects;
    const auto own = std::find_if(listed.begin(), listed.end(),
                                  [&](const vantorel_core::SidebarProject& project) { return project.name == y_key; });
    ASSERT_NE(own, listed.end());
    EXPECT_EQ(std::find(own->sessions.begin(), own->sessions.end(), "old x"), own->sessions.end());

    in(y_window, [&](RootView& v) { v.start_new_session(host.base.app().clock().now()); });
    host.gateway.enqueue(answer("ANS[in y]"));
    in(y_window, [](RootView& v) {
        v.set_input("in y");
        vantorel::engine::submit_prompt(v);
    });
    settle(host, y_window);
    const std::string y_label = y_window.read().session_label;
    EXPECT_EQ(vantorel_core::load_session_messages(y_key, y_label),
              (std::vector<ChatMessage>{user("in y"), assistant("ANS[in y]")}));
    EXPECT_TRUE(vantorel_core::load_session_messages(base_name, y_label).empty());
    EXPECT_EQ(request_history(host.gateway.requests().back()), (vantorel::testing::Exchange{{"user", "in y"}}));
    EXPECT_EQ(host.stored("old x"), old) << "the first folder's session is untouched";

    // The first folder opens its stored session in its own window.
    const std::size_t row = host.project_row();
    host.set([&](RootView& v) { vantorel::handlers::open_session_in_active_pane(v, "old x", row); });
    EXPECT_EQ(x_window.read().session_label, "old x");
    EXPECT_EQ(x_window.read().messages, old);
    EXPECT_EQ(y_window.read().session_label, y_label) << "the other window shows what it showed";
    // The index names the other folder's session by that folder's key.
    for (const vantorel_core::SessionMeta& meta : vantorel_core::load_session_index()) {
        if (meta.label == y_label) {
            EXPECT_EQ(meta.project, y_key);
        }
    }
}

// A project is its folder wherever it is: a folder moved while the program was closed, and one reached
// through a link, list the sessions stored for the folder, open them, and a send there stores into them.
TEST(OneConversation, AMovedOrLinkedFolderKeepsItsSessions) {
    struct Case {
        const char* name;
        const char* stored_at;  // the folder, under the test's root, the sessions were stored for
        const char* rename_from;  // a folder renamed before the window opens ("" for none)
        const char* rename_to;
        const char* link;     // a link made to "ws" ("" for none)
        const char* opened;   // the folder the window opens
    };
    const Case cases[] = {
        {"its parent renamed between two starts", "ws/x/app", "ws/x", "ws/z", "", "ws/z/app"},
        {"moved elsewhere between two starts", "ws/x/app", "ws/x/app", "ws/moved/app", "", "ws/moved/app"},
        {"opened through a link", "ws/p", "", "", "lnk", "lnk/p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GatewayWindow host;
        const std::filesystem::path root = std::filesystem::canonical(host.base.root());
        std::filesystem::create_directories(root / c.stored_at);
        const std::string key = vantorel_core::project_key((root / c.stored_at).string());
        const std::vector<ChatMessage> old = {user("old ask"), assistant("ANS[old]")};
        ASSERT_TRUE(vantorel_core::save_session(key, "old s", old).ok());
        if (*c.rename_from != '\0') {
            std::filesystem::create_directories((root / c.rename_to).parent_path());
            std::filesystem::rename(root / c.rename_from, root / c.rename_to);
        }
        if (*c.link != '\0') std::filesystem::create_directory_symlink(root / "ws", root / c.link);

        // The folder is picked as the user picks it.
        View window = *host.root.upgrade();
        vantorel::shell::apply_picked_folder(window.downgrade(), 0, (root / c.opened).string());
        EXPECT_EQ(*window.read().pane_project(0), key);
        const std::vector<vantorel_core::SidebarProject>& listed = window.read().projects;
        const auto own = std::find_if(listed.begin(), listed.end(),
                                      [&](const vantorel_core::SidebarProject& project) { return project.name == key; });
        ASSERT_NE(own, listed.end());
        EXPECT_NE(std::find(own->sessions.begin(), own->sessions.end(), "old s"), own->sessions.end());

        in(window, [&](RootView& v) {
            vantorel::handlers::open_session_in_active_pane(v, "old s", v.find_or_add_project(key));
        });
        EXPECT_EQ(window.read().messages, old);
        host.gateway.enqueue(answer("ANS[again]"));
        in(window, [](RootView& v) {
            v.set_input("again");
            vantorel::engine::submit_prompt(v);
        });
        settle(host, window);
        EXPECT_EQ(request_history(host.gateway.requests().back()),
                  (vantorel::testing::Exchange{{"user", "old ask"}, {"assistant", "ANS[old]"}, {"user", "again"}}));
        EXPECT_EQ(vantorel_core::load_session_messages(key, "old s"),
                  (std::vector<ChatMessage>{user("old ask"), assistant("ANS[old]"), user("again"), assistant("ANS[again]")}));
    }
}

// A window closed while others stayed keeps its copy of a session as it was at its close. Restored after
// another window went on with that session, its pane shows the session as it is now, under its label, and a
// send there carries every exchange and stores into that session; a copy of some other conversation is
// never shown under the label.
TEST(OneConversation, ARestoredWindowShowsItsSessionAsItIsNow) {
    const std::vector<ChatMessage> kept = {user("q1"), assistant("A1")};
    const std::vector<ChatMessage> went_on = {user("q1"), assistant("A1"), user("q2"), assistant("A2")};
    struct Case {
        const char* name;
        std::vector<ChatMessage> stored;  // "s" as the store holds it at the restart
        bool labelled;                    // the pane shows "s"
        std::vector<ChatMessage> shown;
    };
    const Case cases[] = {
        {"another window went on with it", went_on, true, went_on},
        {"nobody went on with it", kept, true, kept},
        {"the label names another conversation now", {user("other"), assistant("B")}, false, kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GatewayWindow host;
        ASSERT_TRUE(vantorel_core::save_session(host.project(), "s", c.stored).ok());
        vantorel_core::WindowState state;
        state.pane_roots = {host.base.project().string()};
        state.panes_messages = {kept};
        state.pane_session_labels = {"s"};
        View restored = host.base.open_restored("w1-9-1", state);
        EXPECT_EQ(restored.read().session_label, c.labelled ? "s" : "");
        EXPECT_EQ(restored.read().messages, c.shown);

        host.gateway.enqueue(answer("ANS[q3]"));
        in(restored, [](RootView& v) {
            v.set_input("q3");
            vantorel::engine::submit_prompt(v);
        });
        settle(host, restored);
        std::vector<ChatMessage> sent_with = c.shown;
        sent_with.push_back(user("q3"));
        EXPECT_EQ(request_history(host.gateway.requests().back()), model_history(sent_with));
        std::vector<ChatMessage> expected = sent_with;
        expected.push_back(assistant("ANS[q3]"));
        EXPECT_EQ(host.stored(restored.read().session_label), expected);
        if (!c.labelled) {
            EXPECT_EQ(host.stored("s"), c.stored) << "the session the label names now is untouched";
        }
    }
}

// Windows are restored one after the other, each asking the open ones first: a window saved with a session
// another window already shows (the main window, or one restored before it) starts a new session instead and
// says so. Each window's next exchange then reaches the model with its own history only and lands in a file
// of its own; neither is lost.
TEST(OneConversation, TwoWindowsRestoredWithOneLabelNeverShareIt) {
    const std::vector<ChatMessage> stored = {user("main one"), assistant("ANS[main one]")};
    struct Case {
        const char* name;
        bool main_window_shows_it;  // else a first restored window does
    };
    const Case cases[] = {
        {"the main window shows it", true},
        {"a window restored before shows it", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GatewayWindow host;
        ASSERT_TRUE(vantorel_core::save_session(host.project(), "main one", stored).ok());
        vantorel_core::WindowState state;
        state.pane_roots = {host.base.project().string()};
        state.panes_messages = {stored};
        state.pane_session_labels = {"main one"};

        View holder = *host.root.upgrade();
        if (c.main_window_shows_it) {
            const std::size_t row = host.project_row();
            host.set([&](RootView& v) { vantorel::handlers::open_session_in_active_pane(v, "main one", row); });
        } else {
            holder = host.base.open_restored("w1-9-1", state);
        }
        ASSERT_EQ(holder.read().session_label, "main one");
        View late = host.base.open_restored("w1-9-2", state);
        EXPECT_EQ(late.read().session_label, "") << "a new session, not the one shown elsewhere";
        EXPECT_TRUE(late.read().messages.empty());
        EXPECT_EQ(late.read().toast, vantorel_core::i18n_lookup_with(late.read().language,
                                                                     "toast.restored_session_shown_elsewhere",
                                                                     "main one"));

        host.gateway.enqueue(answer("ANS[alpha]"));
        in(holder, [](RootView& v) {
            v.set_input("alpha");
            vantorel::engine::submit_prompt(v);
        });
        settle(host, holder);
        EXPECT_EQ(request_history(host.gateway.requests().back()),
                  (vantorel::testing::Exchange{{"user", "main one"}, {"assistant", "ANS[main one]"}, {"user", "alpha"}}));
        host.gateway.enqueue(answer("ANS[beta]"));
        in(late, [](RootView& v) {
            v.set_input("beta");
            vantorel::engine::submit_prompt(v);
        });
        settle(host, late);
        EXPECT_EQ(request_history(host.gateway.requests().back()), (vantorel::testing::Exchange{{"user", "beta"}}));
        settle(host, holder);

        EXPECT_EQ(holder.read().session_label, "main one");
        EXPECT_NE(late.read().session_label, "main one");
        EXPECT_EQ(host.stored("main one"), (std::vector<ChatMessage>{user("main one"), assistant("ANS[main one]"),
                                                                     user("alpha"), assistant("ANS[alpha]")}));
        EXPECT_EQ(host.stored(late.read().session_label),
                  (std::vector<ChatMessage>{user("beta"), assistant("ANS[beta]")}));
    }
}

// A save while a turn runs stores its answer so far with the interrupted note, which is what a start after a
// kill finds. Opened there and sent on, the model gets the answer so far and never the note.
TEST(OneConversation, AnInterruptedNoteNeverReachesTheModel) {
    std::vector<ChatMessage> left_by_a_kill;
    std::string note;
    {
        GatewayWindow host;
        host.set([](RootView& v) { v.session_label = "s"; });
        host.gateway.enqueue(held_answer("ANS[ask] so far", " and the rest"));
        host.send("ask");
        host.wait_for_output(0, "so far");
        host.step();
        host.set([](RootView& v) {
            v.sync_output_buffers();
            v.save_state();
        });
        ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
        left_by_a_kill = host.stored("s");
        note = vantorel_core::i18n_lookup(host.view().language, "turn.interrupted");
        host.gateway.release();
        host.settle_turns();
    }
    ASSERT_EQ(left_by_a_kill.size(), 2u);
    ASSERT_NE(left_by_a_kill[1].text.find(note), std::string::npos) << left_by_a_kill[1].text;

    GatewayWindow host;
    ASSERT_TRUE(vantorel_core::save_session(host.project(), "s", left_by_a_kill).ok());
    const std::size_t row = host.project_row();
    host.set([&](RootView& v) { vantorel::handlers::open_session_in_active_pane(v, "s", row); });
    host.gateway.enqueue(answer("ANS[again]"));
    host.send("again");
    host.settle_turns();
    ASSERT_EQ(host.gateway.request_count(), 1u);
    EXPECT_EQ(request_history(host.gateway.requests().back()),
              (vantorel::testing::Exchange{{"user", "ask"}, {"assistant", "ANS[ask] so far"}, {"user", "again"}}));
    for (const auto& [role, text] : request_history(host.gateway.requests().back()))
        EXPECT_EQ(text.find("⚠"), std::string::npos) << text;
}

// Fork on a built-in pane duplicates the session: the new one holds a copy of the conversation, its older
// messages and its last summary included, and that copy is all its next request carries. A turn running at
// the fork, or waiting for an approval, goes on in the session it started in and finishes there whole.
TEST(OneConversation, ForkDuplicatesTheSessionAndLeavesItsTurnWhereItStarted) {
    const std::vector<ChatMessage> compacted = {
        user("q0"), assistant("A0"), user("q1"), assistant("A1"),
        {ChatRole::Assistant, "📦 summary", vantorel_core::MessageKind::Notice, "SUM of q0", 2},
        user("q2"), assistant("A2")};
    enum class Turn { None, Streaming, WaitingApproval };
    struct Case {
        const char* name;
        std::vector<ChatMessage> stored;
        Turn turn;
    };
    const Case cases[] = {
        {"an idle session", {user("q1"), assistant("A1")}, Turn::None},
        {"a compacted session", compacted, Turn::None},
        {"a streaming answer", {user("q1"), assistant("A1")}, Turn::Streaming},
        {"an approval waiting", {user("q1"), assistant("A1")}, Turn::WaitingApproval},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GatewayWindow host;
        ASSERT_TRUE(vantorel_core::save_session(host.project(), "s", c.stored).ok());
        const std::size_t row = host.project_row();
        host.set([&](RootView& v) { vantorel::handlers::open_session_in_active_pane(v, "s", row); });
        std::vector<ChatMessage> original = c.stored;
        if (c.turn == Turn::Streaming) {
            host.gateway.enqueue(held_answer("ANS[turn] part one", " part two"));
            host.send("turn");
            host.wait_for_output(0, "part one");
            original.push_back(user("turn"));
            original.push_back(assistant("ANS[turn] part one part two"));
        } else if (c.turn == Turn::WaitingApproval) {
            host.gateway.enqueue(held_command("echo approved-run"));
            host.gateway.enqueue(answer("All done."));
            host.send("turn");
            ASSERT_TRUE(host.gateway.wait_for_requests(1, 20s));
        }

        host.set([](RootView& v) { v.set_input("/fork"); });
        host.press("enter");
        const std::string fork = host.view().session_label;
        ASSERT_NE(fork, "s");
        EXPECT_EQ(host.view().messages, c.stored) << "the fork shows the conversation it copied";

        if (c.turn == Turn::WaitingApproval) {
            host.gateway.release();
            // As the window shows it: the request is named as waiting in another session.
            ASSERT_TRUE(vantorel::engine::testing::eventually([&] {
                host.step();
                host.redraw();
                return host.view().pending_command.has_value() && host.has("waiting-elsewhere");
            }));
            EXPECT_FALSE(host.has("perm-approve")) << "the fork's dock does not ask for the turn of another session";
            host.set([](RootView& v) { v.answer_permission(true); });
        } else if (c.turn == Turn::Streaming) {
            host.gateway.release();
        }
        host.settle_turns();
        const std::vector<ChatMessage> left = host.stored("s");
        if (c.turn == Turn::WaitingApproval) {
            ASSERT_EQ(left.size(), c.stored.size() + 3) << "the turn's exchange and its decision line";
            EXPECT_EQ(left[c.stored.size()], user("turn"));
            EXPECT_EQ(left[c.stored.size() + 1], assistant("✓ Approved — running: echo approved-run"));
            EXPECT_NE(left.back().text.find("All done."), std::string::npos) << left.back().text;
        } else {
            EXPECT_EQ(left, original) << "the session forked from is whole, its turn finished there";
        }
        EXPECT_EQ(host.stored(fork), c.stored) << "the fork's file holds the copy";

        host.gateway.enqueue(answer("ANS[next]"));
        const std::size_t before = host.gateway.request_count();
        host.send("next");
        host.settle_turns();
        ASSERT_EQ(host.gateway.request_count(), before + 1);
        std::vector<ChatMessage> sent_with = c.stored;
        sent_with.push_back(user("next"));
        EXPECT_EQ(request_history(host.gateway.requests().back()), model_history(sent_with));
        // The first answer in the fork titles it: its label is read again.
        std::vector<ChatMessage> expected = sent_with;
        expected.push_back(assistant("ANS[next]"));
        EXPECT_EQ(host.stored(host.view().session_label), expected);
        for (const ChatMessage& message : host.stored(host.view().session_label))
            EXPECT_EQ(message.text.find("approved-run"), std::string::npos) << message.text;
    }
}

// A call that waited for its approval when the pane forked, and was then stopped by the quit, never ran: the
// session keeps the call's line and the stop note, and the next request after the restart tells the model
// so with the stop line behind the call, though every other note stays out.
TEST(OneConversation, ACallStoppedBeforeItRanIsToldAsStopped) {
    std::vector<ChatMessage> left_by_the_quit;
    {
        GatewayWindow host;
        ASSERT_TRUE(vantorel_core::save_session(host.project(), "s", {user("q1"), assistant("A1")}).ok());
        const std::size_t row = host.project_row();
        host.set([&](RootView& v) { vantorel::handlers::open_session_in_active_pane(v, "s", row); });
        host.gateway.enqueue(held_command("echo never-run"));
        host.send("turn");
        ASSERT_TRUE(host.gateway.wait_for_requests(1, 20s));
        host.gateway.release();
        ASSERT_TRUE(vantorel::engine::testing::eventually([&] {
            host.step();
            return host.view().pending_command.has_value();
        }));
        host.set([](RootView& v) { v.set_input("/fork"); });
        host.press("enter");
        ASSERT_NE(host.view().session_label, "s");
        // The quit stops every turn, the one that went on for "s" without a pane among them.
        host.set([](RootView& v) { v.stop_every_turn(); });
        host.settle_turns();
        left_by_the_quit = host.stored("s");
    }
    ASSERT_EQ(left_by_the_quit.size(), 4u);
    ASSERT_NE(left_by_the_quit[3].text.find("never-run"), std::string::npos) << left_by_the_quit[3].text;

    GatewayWindow host;
    ASSERT_TRUE(vantorel_core::save_session(host.project(), "s", left_by_the_quit).ok());
    const std::size_t row = host.project_row();
    host.set([&](RootView& v) { vantorel::handlers::open_session_in_active_pane(v, "s", row); });
    host.gateway.enqueue(answer("ANS[next]"));
    host.send("next");
    host.settle_turns();
    ASSERT_EQ(host.gateway.request_count(), 1u);
    const vantorel::testing::Exchange sent = request_history(host.gateway.requests().back());
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[2], (std::pair<std::string, std::string>{"user", "turn"}));
    const std::string& told = sent[3].second;
    EXPECT_NE(told.find("never-run"), std::string::npos) << told;
    EXPECT_TRUE(told.ends_with("⏹ 중단됨")) << told;
    EXPECT_LT(told.find("never-run"), told.find("⏹ 중단됨")) << told;
    EXPECT_EQ(sent[4], (std::pair<std::string, std::string>{"user", "next"}));
}

}  // namespace
