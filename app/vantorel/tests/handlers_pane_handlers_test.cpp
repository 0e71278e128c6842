// The agent pane's listener bodies: the new-session sequence on a built-in and on a command-line pane, the
// timeline scrollbar's pointer position and the timeline list's scroll handler.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "agent/bridge/cli_session.hpp"
#include "engine_test_support.hpp"
#include "frame/pane_grid.hpp"
#include "handlers/agent_pane_handlers.hpp"
#include "platform/ui/list.hpp"
#include "root_view_element_host.hpp"
#include "shell/state_writer.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/store/session_store.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::shell::PaneAgent;
using vantorel::shell::RootView;
using vantorel::engine::testing::conversation;
using vantorel::testing::RootViewElementHost;
using vantorel_core::SplitLayout;

// Renders the pane grid in a headless window, acts on it and checks the root view afterwards.
// `grid` is the frame the host draws, and `two_panes()` has to run before a test indexes state by
// pane. The new-session tests seed the view through `host().change`, click the button carrying the
// pane's index and let the window go idle before they read the result. The scrollbar and paging
// tests call the handlers directly, without a pointer or wheel event.
ui::Div grid(RootView& view, ui::Window& window, ui::Context<RootView>& cx) {
    return ui::div().flex().flex_col().size_full().child(vantorel::frame::render_pane_grid(view, cx, window));
}

// No window exists until the first call of `host()`, so a test can prepare the fake agents first.
// Resetting `host_` makes the next call build a new root view, and references taken from the old
// one dangle.
class PaneHandlersTest : public ::testing::Test {
  protected:
    RootViewElementHost& host() {
        if (!host_) host_.emplace(grid, ui::Size{900, 500});
        return *host_;
    }
    // The host hands out a const view; the cast lets tests reach the mutable list state and call
    // non-const lookups. Seeding still goes through `host().change`.
    RootView& view() { return const_cast<RootView&>(host().view()); }
    ui::TestWindow& window() { return host().window(); }
    // Two panes side by side, each on a folder of its own.
    void two_panes() {
        // The slots are ensured before the loop because it assigns `pane_roots[i]` by index. The
        // folder names matter too: `sessions_of("pane1")` looks for a project named after the
        // second folder.
        host().change([&](RootView& v) {
            v.set_split_layout(SplitLayout::LeftRight);
            v.ensure_pane_slots();
            for (std::size_t i = 0; i < 2; ++i) {
                const std::filesystem::path folder = std::filesystem::path(v.project_root) / ("pane" + std::to_string(i));
                std::filesystem::create_directories(folder);
                v.pane_roots[i] = folder.string();
            }
        });
    }
    // A project that is not listed counts as zero sessions, so a count taken before the click
    // works as a baseline even if the click is what adds the project.
    std::size_t sessions_of(const std::string& project) {
        for (const auto& p : view().projects)
            if (p.name == project) return p.sessions.size();
        return 0;
    }
    // Leaves a turn origin, a history message and an expanded text in one pane, so a test can show
    // that a new session clears all three. The pane's slots must exist already.
    void fill_pane_state(RootView& v, std::size_t pane) {
        v.pane_turn_origin[pane] = vantorel::shell::TurnOrigin{"pane1", "old"};
        {
            const std::lock_guard lock(v.pane_history[pane]->mutex);
            v.pane_history[pane]->messages.push_back(agent::AgentMessage::user_text("earlier"));
        }
        v.expanded_texts.insert({pane, 0});
    }

    // Declared before `host_`, so it is constructed earlier and destroyed later: the fake agents
    // outlive the window and its view.
    vantorel::engine::testing::FakeAgents agents_;
    std::optional<RootViewElementHost> host_;
};

TEST_F(PaneHandlersTest, NewSessionOnABuiltInPane) {
    two_panes();
    host().change([&](RootView& v) {
        // Pane 0 is active, so its conversation sits in `messages`, while pane 1's waits in
        // `pane_messages[1]`. Clicking pane 1's button therefore has to swap the two before it can
        // start a session.
        v.messages = conversation(6, "visible ");
        v.pane_messages[1] = conversation(4, "stored ");
        fill_pane_state(v, 1);
    });
    const std::size_t before = sessions_of("pane1");
    // Read before the click because the reload mark is compared exactly, as this time minus three
    // seconds.
    const auto now = window().window().app().clock().now();

    window().click({ui::ElementId("pane-new", 1)});
    window().run_until_idle();
    EXPECT_EQ(view().active_pane, 1u);
    // The conversation left behind had no label: it is stored under one of its own before the new session
    // starts, so the project lists both.
    EXPECT_EQ(sessions_of("pane1"), before + 2);
    EXPECT_TRUE(view().session_label.starts_with(vantorel_core::kNewSessionLabelPrefix));
    // Saving finishes in the background; without this wait the loads below could run before the
    // files are written.
    ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(std::chrono::seconds(20)));
    const std::vector<std::string> labels = view().projects[view().find_or_add_project("pane1")].sessions;
    ASSERT_EQ(labels.size(), before + 2);
    EXPECT_EQ(labels.front(), view().session_label) << "the new session comes first";
    // Index 0 is the new, empty session, so index 1 is the one the four stored messages were saved
    // under.
    EXPECT_EQ(vantorel_core::load_session_messages("pane1", labels[1]), conversation(4, "stored "));
    EXPECT_TRUE(vantorel_core::load_session_messages("pane1", view().session_label).empty());
    EXPECT_TRUE(view().messages.empty());
    EXPECT_TRUE(view().older_messages.empty());
    EXPECT_EQ(view().sidebar_mark, now - std::chrono::seconds(3)) << "the session lists reload soon";
    EXPECT_FALSE(view().pane_turn_origin[1].has_value());
    {
        const std::lock_guard lock(view().pane_history[1]->mutex);
        EXPECT_TRUE(view().pane_history[1]->messages.empty());
    }
    EXPECT_TRUE(view().expanded_texts.empty());
    EXPECT_EQ(view().pane_messages[0], conversation(6, "visible ")) << "the old active pane kept its conversation";
}

// "＋ Session" while a built-in turn runs: the turn is stopped and the message queued behind it comes back
// into the composer, in front of the draft, instead of starting the new session.
TEST_F(PaneHandlersTest, NewSessionOnABusyBuiltInPaneStopsTheTurnAndKeepsTheQueuedText) {
    struct Case {
        const char* draft;
        const char* expected_input;
    };
    // The blank line is put in only between two texts: with an empty draft the composer holds just
    // "queued ask", with nothing trailing.
    for (const Case& c : {Case{"", "queued ask"}, Case{"typed draft", "queued ask\n\ntyped draft"}}) {
        SCOPED_TRACE(c.draft);
        // Each case gets a new root view, so the cancelled turn and restored text of the first
        // cannot leak into the second.
        host_.reset();
        two_panes();
        host().change([&](RootView& v) {
            // Switching comes first, so that the messages and the draft set below belong to pane 1
            // and not to the pane being left.
            v.switch_pane(1);
            v.messages = conversation(2, "old ");
            // Setting the flag is enough to make the pane look busy; no real turn runs behind it.
            v.pane_busy[1]->store(true);
            v.queued_text[1] = "queued ask";
            v.set_input(c.draft);
        });
        const agent::SharedFlag turn_cancel = view().pane_cancel[1];  // the worker's; the pane gets fresh slots
        window().click({ui::ElementId("pane-new", 1)});
        window().run_until_idle();
        EXPECT_TRUE(turn_cancel->load()) << "stopped as the stop button does";
        EXPECT_FALSE(view().queued_text[1]);
        EXPECT_EQ(view().input, c.expected_input);
        EXPECT_TRUE(view().messages.empty());
    }
}

TEST_F(PaneHandlersTest, NewSessionOnACommandLinePaneRestartsItsAgent) {
    // Written before `CliSession::start`, so that the scenario is in place when the agent is
    // launched.
    agents_.write_scenario("claude", {{"turns", nlohmann::json::array({nlohmann::json::array({{{"hold", true}}})})}});
    two_panes();
    auto session = agent::CliSession::start(vantorel_core::CliKind::Claude, view().project_root, std::nullopt,
                                            agent::PermissionMode::Default, std::nullopt);
    ASSERT_TRUE(session.ok()) << session.error().message;
    host().change([&](RootView& v) {
        v.pane_cli[0] = std::move(session).value();
        v.pane_agent[0] = PaneAgent::Claude;
        v.messages = conversation(4, "claude ");
        v.older_messages = conversation(30, "older ");
        v.queued_text[0] = "queued";
        v.pane_cli_session[0] = "claude:sess-1";
        fill_pane_state(v, 0);
    });
    const std::string label = view().session_label;
    const std::size_t before = sessions_of("pane0");
    // Kept only to compare addresses. The click replaces the session, so this pointer must not be
    // dereferenced afterwards.
    const agent::CliSession* old_session = view().pane_cli[0].get();

    window().click({ui::ElementId("pane-new", 0)});
    window().run_until_idle();
    // The old conversation is gone; the fresh session announces itself.
    ASSERT_EQ(view().messages.size(), 1u);
    EXPECT_TRUE(view().messages.front().text.starts_with("✅ ")) << view().messages.front().text;
    EXPECT_TRUE(view().older_messages.empty());
    EXPECT_EQ(view().session_label, label) << "no new built-in session";
    EXPECT_EQ(sessions_of("pane0"), before);
    EXPECT_FALSE(view().queued_text[0].has_value());
    EXPECT_FALSE(view().pane_cli_session[0].has_value());
    ASSERT_TRUE(view().pane_cli[0] != nullptr);
    EXPECT_NE(view().pane_cli[0].get(), old_session) << "a fresh agent session";
    EXPECT_FALSE(view().pane_turn_origin[0].has_value());
    EXPECT_TRUE(view().expanded_texts.empty());
}

TEST_F(PaneHandlersTest, ScrollbarPositionIsTheClampedShareOfTheViewport) {
    two_panes();
    host().change([](RootView& v) { v.messages = conversation(300, "a line of the conversation "); });
    // Changes nothing in the view; it takes the host through another update, so the list state is
    // read after the 300 messages have been laid out.
    host().change([](RootView&) {});
    ui::ListState& state = view().timeline_list_state;
    const float viewport = state.viewport_height();
    // Guards the cases below, which are fractions of this height: with a height of zero they would
    // all collapse to the same position.
    ASSERT_GT(viewport, 1);
    struct Case {
        float y;
        float fraction;
    };
    // The expected fraction is y / viewport held within 0 and 1: a quarter of the height gives
    // 0.25, -40 gives 0 and three times the height gives 1.
    const std::vector<Case> cases = {
        {-40, 0}, {0, 0}, {viewport / 4, 0.25f}, {viewport / 2, 0.5f}, {viewport, 1}, {viewport * 3, 1},
    };
    for (const Case& c : cases) {
        vantorel::handlers::on_scrollbar_position(state, c.y, viewport);
        host().change([](RootView&) {});
        EXPECT_NEAR(state.scroll_fraction(), c.fraction, 0.02f) << "y = " << c.y;
    }
    // The last case left the list at fraction 1, so ending at 0 shows that a zero height really
    // moves it to the top and is not just ignored.
    vantorel::handlers::on_scrollbar_position(state, 50, 0);
    host().change([](RootView&) {});
    EXPECT_NEAR(state.scroll_fraction(), 0.0f, 0.001f) << "no viewport: the top";
}

TEST_F(PaneHandlersTest, TimelineScrollAtTheTopPagesInTwentyOlderMessages) {
    struct Case {
        std::size_t held_back;
        std::size_t first_visible;
        std::size_t shown_after;
        std::size_t held_after;
    };
    // At most 20 messages move from the held-back list to the shown one: 45 held back leaves 10 +
    // 20 = 30 shown and 25 held, while 7 held back gives 17 and 0.
    const std::vector<Case> cases = {
        {45, 0, 30, 25},
        {7, 0, 17, 0},
        {0, 0, 10, 0},
        {45, 3, 10, 45},  // the first message not yet in view
    };
    for (const Case& c : cases) {
        host().change([&](RootView& v) {
            v.messages = conversation(10, "now ");
            v.older_messages = conversation(c.held_back, "old ");
            ui::ListScrollEvent event;
            event.first_visible = c.first_visible;
            event.count = 10;
            v.on_timeline_scroll(event);
        });
        EXPECT_EQ(view().messages.size(), c.shown_after) << c.held_back << " held back";
        EXPECT_EQ(view().older_messages.size(), c.held_after) << c.held_back << " held back";
        // Older messages must go in front, so the newest one stays last after paging.
        if (c.shown_after > 10) {
            EXPECT_EQ(view().messages.back().text, "now 9");
        }
    }
}

}  // namespace
