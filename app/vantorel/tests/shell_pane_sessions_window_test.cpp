// A person's way through a real window (the SDL back end on an X server of the test's own, driven with
// xdotool): two panes on one project show two stored sessions; a click makes the other pane active and a
// message is typed and sent there, then the same in the first pane. Each stored session holds exactly its
// own conversation afterwards.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "agent/turn/jobs.hpp"
#include "agent/turn/turn_services.hpp"
#include "handlers/choose_split_layout.hpp"
#include "handlers/sidebar_handlers.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/sdl_backend.hpp"
#include "platform/ui/window.hpp"
#include "root_view_host.hpp"
#include "root_window_on_x.hpp"
#include "shell/state_writer.hpp"
#include "state/root_view.hpp"
#include "testing/live_app.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/store/session_store.hpp"

namespace vantorel::shell {
namespace {

namespace ui = platform::ui;
using testing_support::LiveApp;
using vantorel::testing::xdotool;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

TEST(PaneSessionsOnX, AMessageSentInEachPaneLandsInThatPanesSession) {
    [[maybe_unused]] testing_support::PausedLeakCheck paused_leak_check;
    vantorel::testing::SdlOnX x;
    if (!x.server)
        GTEST_FAIL() << "no X server: " << x.why;

    vantorel::testing::RootViewHost host;
    // A turn answers at once: its answer is written and the worker ends.
    host.services().start_agent_worker = [](agent::WorkerJob work) {
        {
            std::lock_guard lock(work.job.output->mutex);
            work.job.output->text = "answer in pane " + std::to_string(work.pane_index);
        }
        work.busy->store(false);
        agent::lower_live_workers();
    };
    host.install();
    const std::string project = host.project().filename().string();
    ASSERT_TRUE(vantorel_core::save_session(project, "session zero", {{ChatRole::User, "zero"}}).ok());
    ASSERT_TRUE(vantorel_core::save_session(project, "session one", {{ChatRole::User, "one"}}).ok());

    auto backend = ui::SdlBackend::create({});
    ASSERT_TRUE(backend.ok()) << backend.error().message;
    LiveApp live(*backend);
    vantorel::testing::RootWindow opened;
    ui::Entity<RootView>& view = opened.view;
    std::optional<ui::WindowHandle>& handle = opened.handle;
    live.run(
        [&](ui::App& app) {
            vantorel::testing::open_root_window(app, "vantorel-pane-sessions", {1200, 760}, opened);
        },
        [&](LiveApp& l) {
            ASSERT_TRUE(handle);
            auto window = [&]() -> ui::Window& { return *l.app.window(*handle); };
            auto with_view = [&](auto fn) {
                return l.ui_call([&] {
                    return view.update([&](RootView& v, ui::Context<RootView>& cx) {
                        auto result = fn(v);
                        cx.notify();
                        return result;
                    });
                });
            };
            // Pane 0 shows "session zero", pane 1 "session one", each opened from the sidebar; pane 0 is
            // active.
            with_view([&](RootView& v) {
                v.onboarding_open = false;
                v.show_workbench = true;
                v.input_focused = true;
                v.editor_focused = false;
                // The hint about moving between panes was already seen: it would cover the panes.
                v.pane_nav_hint_shown = true;
                handlers::choose_split_layout(v, vantorel_core::SplitLayout::LeftRight);
                v.pane_roots = {host.project().string(), host.project().string()};
                v.ensure_pane_slots();
                const std::size_t row = v.find_or_add_project(project);
                v.switch_pane(1);
                handlers::open_session_in_active_pane(v, "session one", row);
                v.switch_pane(0);
                handlers::open_session_in_active_pane(v, "session zero", row);
                return 0;
            });
            const std::string id =
                std::to_string(l.ui_call([&] { return l.backend->native_window_id(window()).value_or(0); }));
            ASSERT_NE(id, "0");
            xdotool({"windowfocus", "--sync", id});

            // Clicks the pane, then types the message and sends it with Enter.
            auto send_in_pane = [&](std::size_t pane, const std::string& text) {
                std::optional<ui::Point> at;
                ASSERT_TRUE(l.wait_until([&] {
                    const auto found = window().find_elements({ui::ElementId("pane", pane)});
                    if (!found.empty())
                        at = found.front().bounds.center();
                    return at.has_value();
                }));
                xdotool({"mousemove", "--window", id, std::to_string(static_cast<int>(at->x)),
                         std::to_string(static_cast<int>(at->y)), "click", "1"});
                ASSERT_TRUE(l.wait_until(
                    [&] { return with_view([&](RootView& v) { return v.active_pane == pane; }); }))
                    << "clicked at " << at->x << "," << at->y;
                xdotool({"type", "--delay", "15", text});
                ASSERT_TRUE(l.wait_until([&] {
                    return with_view([&](RootView& v) { return v.input == text; });
                })) << with_view([](RootView& v) { return v.input; });
                xdotool({"key", "Return"});
                ASSERT_TRUE(l.wait_until([&] {
                    return with_view([&](RootView& v) {
                        return !v.messages.empty() &&
                               v.messages.back().text == "answer in pane " + std::to_string(pane);
                    });
                }));
            };
            send_in_pane(1, "YYY");
            if (::testing::Test::HasFatalFailure())
                return;
            send_in_pane(0, "ZZZ");
            EXPECT_EQ(with_view([](RootView& v) { return v.session_label; }), "session zero");
        });
    ASSERT_TRUE(wait_for_pending_saves(std::chrono::seconds(20)));
    EXPECT_EQ(
        vantorel_core::load_session_messages(project, "session zero"),
        (std::vector<ChatMessage>{
            {ChatRole::User, "zero"}, {ChatRole::User, "ZZZ"}, {ChatRole::Assistant, "answer in pane 0"}}));
    EXPECT_EQ(
        vantorel_core::load_session_messages(project, "session one"),
        (std::vector<ChatMessage>{
            {ChatRole::User, "one"}, {ChatRole::User, "YYY"}, {ChatRole::Assistant, "answer in pane 1"}}));
}

}  // namespace
}  // namespace vantorel::shell
