// The composer's queue row and quick replies, and which of the composer's blocks a frame holds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "composer_test_support.hpp"
#include "engine/prompt_submit.hpp"
#include "handlers/composer_handlers.hpp"

namespace vantorel::composer {
namespace {

using testing::ComposerHost;
namespace ui = platform::ui;
using shell::PaneAgent;
using shell::RootView;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

TEST(ComposerQueue, TwoSendsDuringATurnQueueOnOneLine) {
    ComposerHost h;
    h.change([](RootView& v) {
        v.pane_busy[0]->store(true);
        v.set_input("A");
        engine::submit_prompt(v);
        v.set_input("   ");
        engine::submit_prompt(v);  // a blank send leaves the queue as it was
        v.set_input("B\nC");
        engine::submit_prompt(v);
    });
    EXPECT_EQ(h.view->queued_text[0], "A\nB\nC");
    EXPECT_EQ(h.text_of("edit-queued-text"), "A B C");
    EXPECT_EQ(h.blocks()[1], "⏳ Waiting|A B C|↑ Send|✏️|✕");
    EXPECT_TRUE(h.jobs.empty());
}

TEST(ComposerQueue, EditTakesTheMessageBackBeforeTheDraft) {
    for (const char* button : {"edit-queued-text", "edit-queued"}) {
        SCOPED_TRACE(button);
        ComposerHost h;
        h.change([](RootView& v) {
            v.queued_text[0] = "Q";
            v.set_input(" X ");
            v.input_focused = false;
            v.editor_focused = true;
        });
        h.window().click({button});
        EXPECT_EQ(h.view->input, "Q\n X ");
        EXPECT_FALSE(h.view->queued_text[0]);
        EXPECT_TRUE(h.view->input_focused);
        EXPECT_FALSE(h.exists("edit-queued-text")) << "the row is gone";
    }
}

TEST(ComposerQueue, DropKeepsTheComposerAndSendNowSendsOnAnIdlePane) {
    ComposerHost h;
    h.change([](RootView& v) {
        v.queued_text[0] = "Q";
        v.set_input("draft");
    });
    h.window().click({"cancel-queued"});
    EXPECT_FALSE(h.view->queued_text[0]);
    EXPECT_EQ(h.view->input, "draft");

    h.change([](RootView& v) { v.queued_text[0] = "Q"; });
    h.window().click({"send-queued-now"});
    EXPECT_EQ(h.last_sent(), "Q\ndraft");
    EXPECT_FALSE(h.view->queued_text[0]);
}

TEST(ComposerQueue, SendNowOnABusyPaneStopsAndKeepsTheJoinedText) {
    ComposerHost h;
    h.change([](RootView& v) {
        v.queued_text[0] = "Q";
        v.set_input("more");
        v.pane_busy[0]->store(true);
    });
    h.window().click({"send-queued-now"});
    EXPECT_EQ(h.view->queued_text[0], "Q\nmore");
    EXPECT_TRUE(h.view->pane_cancel[0]->load());
    EXPECT_TRUE(h.jobs.empty());
}

TEST(ComposerQueue, ANewSessionDropsTheQueue) {
    ComposerHost h;
    h.start_cli(0, PaneAgent::Claude, true);
    h.change([](RootView& v) {
        v.queued_text[0] = "waiting";
        v.restart_active_pane();
    });
    EXPECT_FALSE(h.view->queued_text[0]);
    EXPECT_FALSE(h.exists("edit-queued-text"));
}

// --- Quick replies -----------------------------------------------------------------------------------------

TEST(ComposerQuickReplies, AClickSendsTheNumberWhenIdleAndNothingWhenBusy) {
    ComposerHost h;
    h.start_cli(0, PaneAgent::Claude, false);
    h.change([](RootView& v) {
        v.messages = {{ChatRole::User, "deploy?"}, {ChatRole::Assistant, "Choose:\n1. Staging\n2. Production\nWhich one?"}};
    });
    EXPECT_EQ(h.text_of(ui::ElementId("qr", 1)), "1. Staging");
    EXPECT_EQ(h.text_of(ui::ElementId("qr", 2)), "2. Production");
    h.window().click({ui::ElementId("qr", 2)});
    EXPECT_EQ(h.view->messages[h.view->messages.size() - 2], (ChatMessage{ChatRole::User, "2"}));
    ASSERT_TRUE(engine::testing::eventually([&] {
        for (const std::string& line : h.agents().input_lines())
            if (line.find("\"type\":\"user\"") != std::string::npos && line.find("\"2\"") != std::string::npos)
                return true;
        return false;
    }));
    EXPECT_FALSE(h.exists(ui::ElementId("qr", 2))) << "hidden while the agent works";

    // A click that arrives after the pane became busy sends nothing.
    h.change([](RootView& v) {
        v.messages.push_back({ChatRole::Assistant, "1. a\n2. b"});
    });
    const std::size_t before = h.view->messages.size();
    h.change([](RootView& v) { handlers::send_quick_reply(v, "1"); });
    EXPECT_EQ(h.view->messages.size(), before);
}

TEST(ComposerQuickReplies, HiddenWhileAQuestionWaitsAndInBuiltInPanes) {
    ComposerHost h;
    h.change([](RootView& v) {
        v.pane_agent[0] = PaneAgent::Codex;
        v.messages = {{ChatRole::Assistant, "1. a\n2. b"}};
    });
    EXPECT_TRUE(h.exists(ui::ElementId("qr", 1)));
    h.change([](RootView& v) {
        v.pane_question[0] = agent::BridgeEvent::Question{"q", {agent::AskQuestion{"", "Go?", {}, false}}};
    });
    EXPECT_FALSE(h.exists(ui::ElementId("qr", 1)));
    h.change([](RootView& v) {
        v.pane_question[0].reset();
        v.pane_agent[0] = PaneAgent::Builtin;
    });
    EXPECT_FALSE(h.exists(ui::ElementId("qr", 1)));
}

}  // namespace
}  // namespace vantorel::composer
