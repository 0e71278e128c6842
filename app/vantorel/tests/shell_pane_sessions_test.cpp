// Each pane's conversation and its stored session: a pane switch by any way keeps every conversation under
// its own session, a conversation without a label is stored before the pane moves on, every way of asking
// for a new session starts it the same way, and the panes' drafts and sessions come back after a restart.

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "agent/turn/jobs.hpp"
#include "agent/turn/turn_services.hpp"
#include "engine/prompt_submit.hpp"
#include "handlers/agent_pane_handlers.hpp"
#include "handlers/choose_split_layout.hpp"
#include "handlers/sidebar_handlers.hpp"
#include "shell/state_writer.hpp"
#include "shell_key_host.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/state/palette.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/store/settings.hpp"

namespace {

using namespace std::chrono_literals;
using vantorel::shell::RootView;
using vantorel::testing::KeyHost;
using vantorel::testing::settle;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;
using vantorel_core::SplitLayout;

ChatMessage user(std::string text) {
    return {ChatRole::User, std::move(text)};
}
ChatMessage assistant(std::string text) {
    return {ChatRole::Assistant, std::move(text)};
}

// A key host whose built-in turns are captured, never run.
struct SessionHost : KeyHost {
    SessionHost() {
        base.services().start_agent_worker = [this](agent::WorkerJob job) {
            agent::lower_live_workers();
            jobs.push_back(std::move(job));
        };
        base.install();
        set(settle);
    }
    std::string project() const { return base.project().filename().string(); }
    // The labels the session index lists for the project.
    std::set<std::string> stored_labels() const {
        std::set<std::string> labels;
        for (const vantorel_core::SessionMeta& meta : vantorel_core::load_session_index())
            if (meta.project == project())
                labels.insert(meta.label);
        return labels;
    }
    std::size_t project_row() {
        std::size_t row = 0;
        with_view([&](RootView& v, auto&) { row = v.find_or_add_project(project()); });
        return row;
    }
    void send(const std::string& text) {
        set([&](RootView& v) {
            v.set_input(text);
            vantorel::engine::submit_prompt(v);
        });
    }
    // One update step of the window's own loop.
    void step() { base.backend().advance(base.app(), 50ms, 50ms); }
    void click_pane_new(std::size_t pane) {
        window->click({platform::ui::ElementId("pane-new", pane)});
        window->run_until_idle();
    }
    std::vector<agent::WorkerJob> jobs;
};

void wait_for_saves() {
    ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
}

// Two panes side by side on the project: pane 0 shows the stored session "session zero", pane 1 "session
// one", each opened from the sidebar; pane 1 is active.
void open_two_sessions(SessionHost& host) {
    ASSERT_TRUE(vantorel_core::save_session(host.project(), "session zero", {user("zero")}).ok());
    ASSERT_TRUE(vantorel_core::save_session(host.project(), "session one", {user("one")}).ok());
    const std::size_t row = host.project_row();
    host.set([&](RootView& v) {
        vantorel::handlers::choose_split_layout(v, SplitLayout::LeftRight);
        v.pane_roots = {host.base.project().string(), host.base.project().string()};
        v.ensure_pane_slots();
        vantorel::handlers::open_session_in_active_pane(v, "session zero", row);
        v.switch_pane(1);
        vantorel::handlers::open_session_in_active_pane(v, "session one", row);
    });
}

// Every way of making another pane active carries the session label with the conversation: the message sent
// there is stored in the pane's own session, the other session keeps exactly its own, and the sidebar marks
// the shown pane's session.
TEST(PaneSessions, EveryPaneSwitchKeepsEachConversationInItsOwnSession) {
    struct Way {
        const char* name;
        std::function<void(SessionHost&)> to_pane_zero;
    };
    const std::vector<Way> ways = {
        {"a click on the pane",
         [](SessionHost& h) { h.set([](RootView& v) { vantorel::handlers::on_pane_click(v, 0); }); }},
        {"the pane's row in the sidebar",
         [](SessionHost& h) {
             h.with_view([](RootView& v, auto& cx) { vantorel::handlers::select_pane_row(v, 0, cx); });
         }},
        {"the pane keys", [](SessionHost& h) { h.press("ctrl-alt-left"); }},
        {"a phone's request", [](SessionHost& h) { h.set([](RootView& v) { v.switch_pane_remote(0); }); }},
        {"the single layout",
         [](SessionHost& h) {
             h.set([](RootView& v) { vantorel::handlers::choose_split_layout(v, SplitLayout::Single); });
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        SessionHost host;
        open_two_sessions(host);
        way.to_pane_zero(host);
        ASSERT_EQ(host.view().active_pane, 0u);
        EXPECT_EQ(host.view().session_label, "session zero") << "the sidebar marks the shown pane's session";
        host.send("ZZZ");
        wait_for_saves();
        EXPECT_EQ(vantorel_core::load_session_messages(host.project(), "session zero"),
                  (std::vector<ChatMessage>{user("zero"), user("ZZZ"), assistant("")}));
        EXPECT_EQ(vantorel_core::load_session_messages(host.project(), "session one"),
                  std::vector<ChatMessage>{user("one")});
        EXPECT_EQ(host.stored_labels(), (std::set<std::string>{"session zero", "session one"}));
    }
}

// A built-in conversation that has messages but no label yet (a fresh data folder) is stored under a new
// session by the first save, so the new session that follows, or another pane's save, never drops it.
TEST(PaneSessions, AConversationWithoutALabelIsStoredByItsFirstSave) {
    {
        SCOPED_TRACE("the active pane, then a new session");
        SessionHost host;
        host.set([](RootView& v) { v.messages = {user("hello one"), assistant("hi")}; });
        ASSERT_TRUE(host.view().session_label.empty());
        host.click_pane_new(0);
        wait_for_saves();
        bool stored = false;
        for (const std::string& label : host.stored_labels())
            stored = stored || vantorel_core::load_session_messages(host.project(), label) ==
                                   std::vector<ChatMessage>{user("hello one"), assistant("hi")};
        EXPECT_TRUE(stored) << "the conversation is in a stored session";
        const std::size_t row = host.project_row();
        EXPECT_EQ(host.view().projects[row].sessions.size(), 2u)
            << "the sidebar lists it and the new session";
    }
    {
        SCOPED_TRACE("a pane not shown");
        SessionHost host;
        host.set([&](RootView& v) {
            v.set_split_layout(SplitLayout::LeftRight);
            v.pane_roots = {host.base.project().string(), host.base.project().string()};
            v.ensure_pane_slots();
            v.pane_messages[1] = {user("second pane")};
            v.save_state();
        });
        wait_for_saves();
        bool stored = false;
        for (const std::string& label : host.stored_labels())
            stored = stored || vantorel_core::load_session_messages(host.project(), label) ==
                                   std::vector<ChatMessage>{user("second pane")};
        EXPECT_TRUE(stored);
    }
}

// The pane's "＋ Session" button, the palette's "New session" and "/new" start the new session the same way
// on an idle pane: the conversation stays stored under its session, the new one starts empty and the draft
// stays in the composer ("/new" is typed in its place). A busy pane's way, with a real worker, is in
// shell_turn_sessions_test.cpp.
TEST(PaneSessions, EveryWayOfAskingForANewSessionStartsItTheSameWay) {
    struct Way {
        const char* name;
        bool keeps_draft;  // "/new" is typed in the composer in place of a draft
        std::function<void(SessionHost&)> ask;
    };
    const std::vector<Way> ways = {
        {"the pane's button", true, [](SessionHost& h) { h.click_pane_new(0); }},
        {"the palette", true,
         [](SessionHost& h) {
             h.set([](RootView& v) {
                 v.palette_open = true;
                 v.palette_query.clear();
                 v.palette_selection = vantorel_core::kPaletteNewSession;  // the empty query lists every row
             });
             h.press("enter");
         }},
        {"/new", false,
         [](SessionHost& h) {
             h.set([](RootView& v) { v.set_input("/new"); });
             h.press("enter");
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        SessionHost host;
        host.set([&](RootView& v) {
            v.pane_roots = {host.base.project().string()};
            v.ensure_pane_slots();
            v.session_label = "old work";
            v.messages = {user("earlier"), assistant("answer")};
            v.set_input("typed draft");
        });
        way.ask(host);

        const RootView& v = host.view();
        EXPECT_EQ(v.input, way.keeps_draft ? "typed draft" : "");
        EXPECT_FALSE(v.queued_text[0]) << "nothing waits to be sent";
        EXPECT_TRUE(v.messages.empty());
        EXPECT_TRUE(v.session_label.starts_with(vantorel_core::kNewSessionLabelPrefix));
        host.step();
        EXPECT_TRUE(host.jobs.empty());
        EXPECT_TRUE(host.view().messages.empty());
        wait_for_saves();
        EXPECT_EQ(vantorel_core::load_session_messages(host.project(), "old work"),
                  (std::vector<ChatMessage>{user("earlier"), assistant("answer")}));
    }
}

// The composer drafts of the panes and the sessions they show are kept with the window's saved state: after
// Ctrl+Q the next start shows every draft and every conversation under its own session again.
TEST(PaneSessions, DraftsAndSessionsComeBackAfterAQuit) {
    SessionHost host;
    host.set([&](RootView& v) {
        v.set_split_layout(SplitLayout::LeftRight);
        v.pane_roots = {host.base.project().string(), host.base.project().string()};
        v.ensure_pane_slots();
        v.session_label = "left work";
        v.messages = {user("left")};
        v.set_input("left draft, not sent");
        v.switch_pane(1);
        v.session_label = "right work";
        v.messages = {user("right")};
        v.set_input("right draft");
    });
    host.press("ctrl-q");
    ASSERT_TRUE(host.app.quitting());
    wait_for_saves();

    // The next start: a new application on the same folders.
    platform::ui::App next_app(std::make_shared<platform::ui::HeadlessBackend>());
    platform::ui::Entity<RootView> next;
    auto opened = next_app.open_window({}, [&](platform::ui::Window& window, platform::ui::App&) {
        next = RootView::create(window);
        return platform::ui::AnyView{[](platform::ui::Window&) { return platform::ui::div(); },
                                     next.entity_id()};
    });
    ASSERT_TRUE(opened.ok());
    const RootView& r = next.read();
    ASSERT_EQ(r.active_pane, 0u) << "the first window starts on its first pane";
    EXPECT_EQ(r.input, "left draft, not sent");
    EXPECT_EQ(r.session_label, "left work");
    EXPECT_EQ(r.messages, std::vector<ChatMessage>{user("left")});
    next.update([](RootView& v, platform::ui::Context<RootView>&) {
        v.switch_pane(1);
        EXPECT_EQ(v.input, "right draft");
        EXPECT_EQ(v.session_label, "right work");
        EXPECT_EQ(v.messages, std::vector<ChatMessage>{user("right")});
    });
}

// The sidebar lists a project's sessions newest first, in the run and after a restart alike.
TEST(PaneSessions, TheSidebarListsTheSessionsInTheSameOrderAfterARestart) {
    SessionHost host;
    host.set([&](RootView& v) {
        v.pane_roots = {host.base.project().string()};
        v.ensure_pane_slots();
    });
    std::vector<std::string> made;
    for (const char* text : {"first", "second", "third"}) {
        host.click_pane_new(0);
        host.set([&](RootView& v) {
            v.messages = {user(text)};
            made.push_back(v.session_label);
            v.save_state();
        });
    }
    wait_for_saves();
    std::vector<std::string> before;
    host.with_view([&](RootView& v, auto&) { before = v.projects[v.find_or_add_project(host.project())].sessions; });
    ASSERT_GE(before.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(before.begin(), before.begin() + 3),
              (std::vector<std::string>{made[2], made[1], made[0]}))
        << "the newest first";
    host.press("ctrl-q");
    ASSERT_TRUE(host.app.quitting());
    wait_for_saves();

    platform::ui::App next_app(std::make_shared<platform::ui::HeadlessBackend>());
    platform::ui::Entity<RootView> next;
    auto opened = next_app.open_window({}, [&](platform::ui::Window& window, platform::ui::App&) {
        next = RootView::create(window);
        return platform::ui::AnyView{[](platform::ui::Window&) { return platform::ui::div(); }, next.entity_id()};
    });
    ASSERT_TRUE(opened.ok());
    std::vector<std::string> after;
    next.update([&](RootView& v, platform::ui::Context<RootView>&) {
        after = v.projects[v.find_or_add_project(host.project())].sessions;
    });
    ASSERT_GE(after.size(), 3u);
    // Only stored sessions come back: a listed session that was never written has no file to list.
    std::vector<std::string> stored_before;
    for (const std::string& label : before)
        if (std::find(after.begin(), after.end(), label) != after.end()) stored_before.push_back(label);
    EXPECT_EQ(after, stored_before);
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 3), (std::vector<std::string>{made[2], made[1], made[0]}));
}

}  // namespace
