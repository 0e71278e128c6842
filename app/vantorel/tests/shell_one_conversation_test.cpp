// One conversation is one thing for the whole program: windows on one folder never give two conversations
// one session, and what the model is sent of a conversation is what its file holds, notes left out. Real
// windows over temporary folders, their turns on real workers against a loopback gateway.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "agent/turn/jobs.hpp"
#include "engine/prompt_submit.hpp"
#include "engine_test_support.hpp"
#include "gateway_window.hpp"
#include "handlers/sidebar_handlers.hpp"
#include "shell/state_writer.hpp"
#include "state/root_view.hpp"
#include "testing/http_server.hpp"
#include "vantorel_core/store/session_store.hpp"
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

}  // namespace
