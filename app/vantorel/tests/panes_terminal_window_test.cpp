// The terminal panel in a real SDL window on an X server of the test's own: a click on the output area gives
// the keys to the shell, and a command typed with xdotool runs in it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "handlers/terminal_panel.hpp"
#include "keyed_root.hpp"
#include "panes/terminal_panel.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/sdl_backend.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "state/window_services.hpp"
#include "terminal_test_support.hpp"
#include "testing/live_app.hpp"
#include "testing/temp_dir.hpp"
#include "testing/x_server.hpp"

namespace {

namespace ui = platform::ui;
using namespace std::chrono_literals;
using testing_support::ScopedEnv;
using vantorel::shell::RootView;

// The window's root with the key listener of a main window and the terminal panel below an empty area.
ui::Div terminal_window(RootView& view, ui::Window& window, ui::Context<RootView>& cx) {
    // The rem follows the view's font size on each draw, so a changed font size takes effect at
    // the next one.
    window.set_rem_size(view.font_size);
    ui::Div root = vantorel::testing::keyed_root(view, window, cx)
                       .flex()
                       .flex_col()
                       .size_full()
                       .child(ui::div().flex_1());
    // The panel comes after the growing empty area, so it sits at the bottom; while it is closed,
    // that area fills the window.
    if (view.terminal_open)
        root = std::move(root).child(vantorel::panes::render_terminal_panel(view, window, cx));
    return root;
}

// Gives each test its own X server, folders, environment and working directory. The environment
// members are set as the fixture is constructed, before SetUp; DISPLAY has to wait until the
// server has started and can name its display. TearDown puts the process-wide parts back.
class TerminalWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        server_ = testing_support::XServer::start(why, "1024x768x24");
        // A fatal failure here keeps the test body from running, but TearDown still runs, with
        // `old_cwd_` empty and `display_` unset.
        if (!server_)
            GTEST_FAIL() << "no X server for the window tests: " << why;
        display_.emplace("DISPLAY", server_->display().c_str());
        for (const char* folder : {"data", "config", "xdg-data", "home", "project"})
            std::filesystem::create_directories(dir_ / folder);
        // The working directory belongs to the whole process, so it is saved before the move for
        // TearDown to restore.
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_ / "project");
        // Starts from the default services and replaces those that would sample health, check for
        // updates or versions, or set analytics. This must be installed before the test creates
        // its RootView.
        auto services = vantorel::shell::default_window_services();
        services.spawn_health_sampler = [](std::string) {
            return std::make_shared<vantorel::shell::HealthSlot>();
        };
        services.check_updates_daily = [](auto, auto) {};
        services.check_cli_versions = [](auto) {};
        services.set_usage_analytics = [](bool) {};
        // The body runs on the calling thread and has finished by the time `start_thread` returns,
        // so no background work outlives the call.
        services.start_thread = [](std::function<void()> body) { body(); };
        vantorel::shell::install_window_services(services);
    }
    void TearDown() override {
        std::error_code ignored;
        // The error is dropped because `old_cwd_` is empty when SetUp stopped early, and changing
        // to an empty path fails.
        std::filesystem::current_path(old_cwd_, ignored);
        vantorel::shell::install_window_services(vantorel::shell::default_window_services());
        // DISPLAY is restored before the server it names goes away.
        display_.reset();
        server_.reset();
    }

    // Declared first because members are initialized in order and the folder variables below build
    // their paths from it.
    testing_support::TempDir dir_;
    ScopedEnv data_{"VANTOREL_DATA_DIR", (dir_ / "data").c_str()};
    ScopedEnv config_{"XDG_CONFIG_HOME", (dir_ / "config").c_str()};
    ScopedEnv xdg_data_{"XDG_DATA_HOME", (dir_ / "xdg-data").c_str()};
    ScopedEnv home_{"HOME", (dir_ / "home").c_str()};
    // The relay and billing addresses are on the loopback interface, so requests to them stay on
    // this machine.
    ScopedEnv relay_{"VANTOREL_RELAY", "http://127.0.0.1:9/v1"};
    ScopedEnv billing_{"VANTOREL_BILLING", "http://127.0.0.1:9"};
    ScopedEnv shell_{"SHELL", "/bin/sh"};
    // An interactive `sh` reads the file named by ENV at start; with it unset, no user startup
    // file can change the prompt or the output.
    ScopedEnv env_file_{"ENV", nullptr};
    // SDL is told to use X11, and the Wayland display is hidden, so the window opens on the test's
    // server and not on the desktop running the tests.
    ScopedEnv driver_{"SDL_VIDEODRIVER", "x11"};
    ScopedEnv wayland_{"WAYLAND_DISPLAY", nullptr};
    std::filesystem::path old_cwd_;
    std::unique_ptr<testing_support::XServer> server_;
    std::optional<ScopedEnv> display_;
};

TEST_F(TerminalWindowTest, ClickTheOutputTypeACommandAndItsOutputShows) {
    [[maybe_unused]] testing_support::PausedLeakCheck paused_leak_check;
    auto created = ui::SdlBackend::create();
    ASSERT_TRUE(created.ok()) << created.error().message;
    std::shared_ptr<ui::SdlBackend> backend = *created;
    testing_support::LiveApp live(backend);
    // These outlive both callbacks below: the first fills `view` and `handle`, the second uses
    // them, and the results are checked after `run` returns.
    ui::Entity<RootView> view;
    std::optional<ui::WindowHandle> handle;
    std::vector<std::string> rows_seen;
    bool shown_hi = false;
    std::string failure;

    // The first callback opens the window; the second drives it from outside, reaching the window
    // and the view only through `ui_call`.
    live.run(
        [&](ui::App& a) {
            ui::WindowOptions options;
            options.title = "vantorel-terminal";
            options.bounds = ui::Bounds{{0, 0}, {900, 600}};
            auto opened = a.open_window(options, [&](ui::Window& window, ui::App&) {
                view = RootView::create(window);
                // The draw closure holds the view weakly, so the window's root does not keep it
                // alive; once the view is gone it draws an empty div.
                auto draw = [weak = view.downgrade()](ui::Window& w) {
                    auto v = weak.upgrade();
                    if (!v)
                        return ui::div();
                    return v->update(
                        [&](RootView& root, ui::Context<RootView>& cx) { return terminal_window(root, w, cx); });
                };
                return ui::AnyView{std::move(draw), view.entity_id()};
            });
            if (!opened.ok()) {
                failure = opened.error().message;
                a.quit();
                return;
            }
            handle = *opened;
            view.update([](RootView& v, ui::Context<RootView>& cx) {
                vantorel::handlers::toggle_terminal_panel(v);
                v.input_focused = true;  // the composer has the keys until the output is clicked
                cx.notify();
            });
        },
        [&](testing_support::LiveApp& l) {
            // The shell is up once its prompt shows; keys typed before that would race its start.
            const bool prompted = vantorel::testing::eventually([&] {
                // Each poll redraws before it reads, since the row elements come from the last
                // draw. A missing first row and a blank one both count as no prompt yet.
                return l.ui_call([&] {
                    ui::Window* w = l.app.window(*handle);
                    w->refresh();
                    const auto first = w->find_elements({ui::ElementId("term-line", std::uint64_t{0})});
                    return !first.empty() && !vantorel::testing::trimmed_row(first.front().text).empty();
                });
            });
            // Problems are collected in `failure` instead of asserted here, so the callback still
            // reaches its end and releases the view.
            if (!prompted)
                failure += "the shell showed no prompt\n";
            // The window id and the click point are read in one call, so both describe the same
            // state of the window.
            auto [native, output] = l.ui_call([&] {
                ui::Window* w = l.app.window(*handle);
                const auto found = w->find_elements({ui::ElementId("term-output")});
                return std::pair{l.backend->native_window_id(*w).value_or(0),
                                 found.empty() ? ui::Point{} : found.front().bounds.center()};
            });
            const auto run = [&](std::vector<std::string> args) {
                const auto result = testing_support::run_xdotool(args);
                if (!result.ok)
                    failure += "xdotool " + args.front() + ": " + result.errors + "\n";
            };
            const std::string id = std::to_string(native);
            // The point is relative to the window, as `--window` expects. This click is the step
            // under test: the composer holds the keys until it lands, so without it the text would
            // not reach the shell.
            run({"mousemove", "--window", id, std::to_string(static_cast<int>(output.x)),
                 std::to_string(static_cast<int>(output.y)), "click", "1"});
            // X delivers typed keys to the focused window; `--sync` waits for the focus to arrive,
            // otherwise the first characters could be lost.
            run({"windowfocus", "--sync", id});
            // Keys are sent 20 ms apart. The shell only runs the line at the Return that follows.
            run({"type", "--delay", "20", "echo hi"});
            run({"key", "Return"});
            shown_hi = vantorel::testing::eventually([&] {
                return l.ui_call([&] {
                    ui::Window* w = l.app.window(*handle);
                    w->refresh();
                    // Cleared on each poll, so after a timeout the failure message shows the rows
                    // of the last attempt only.
                    rows_seen.clear();
                    // Row ids count up from 0, so the first id without an element ends the list.
                    for (std::uint64_t r = 0;; ++r) {
                        const auto row = w->find_elements({ui::ElementId("term-line", r)});
                        if (row.empty())
                            break;
                        rows_seen.push_back(vantorel::testing::trimmed_row(row.front().text));
                    }
                    // The whole row must equal "hi". The echoed input, a prompt followed by "echo
                    // hi", ends in the same letters but does not match, so only the command's
                    // output passes.
                    for (const std::string& row : rows_seen)
                        if (row == "hi")
                            return true;
                    return false;
                });
            });
            // Drops the test's strong reference inside `ui_call`, while the app is still there,
            // instead of when the test body ends.
            l.ui_call([&] {
                view = {};
                return 0;
            });
        });
    // Checked first because a window that did not open or a failed xdotool call explains missing
    // output better than the rows do.
    ASSERT_TRUE(failure.empty()) << failure;
    std::string rows;
    for (const std::string& row : rows_seen)
        rows += "[" + row + "]\n";
    EXPECT_TRUE(shown_hi) << rows;
}

}  // namespace
