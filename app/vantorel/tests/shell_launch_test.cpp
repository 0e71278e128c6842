// The launch step and the window lifecycle in a headless application with the fake clock.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "agent/bridge/cli_session.hpp"
#include "agent/tools/shell_tool.hpp"
#include "engine/pane_agent_switch.hpp"
#include "engine_test_support.hpp"
#include "platform/ui/menu.hpp"
#include "root_view_host.hpp"
#include "shell/launch.hpp"
#include "shell/open_windows.hpp"
#include "shell/window_opening.hpp"
#include "testing/child.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/protocol/single_instance.hpp"
#include "vantorel_core/store/window_store.hpp"

namespace {

using namespace std::chrono_literals;
using vantorel::shell::RootView;
namespace ui = platform::ui;

// Keeps each logged message in memory so a test can check what the launch step reported. It is the
// installed logger for as long as it lives, and the destructor puts a null logger back, so nothing
// logs into a dead object.
class Lines : public vantorel_core::log::Logger {
  public:
    Lines() { vantorel_core::log::install(this); }
    ~Lines() override { vantorel_core::log::install(nullptr); }
    // Accepts any level, so a test finds a line whatever severity it was logged with.
    bool enabled(vantorel_core::log::Level, std::string_view) const override { return true; }
    void write(vantorel_core::log::Level, std::string_view, std::string_view message) override {
        // Messages may come from worker threads while the test thread reads, so writes and reads
        // share one mutex.
        std::lock_guard lock(mutex_);
        lines_.emplace_back(message);
    }
    // Returns copies in the order the lines were written, so the result stays valid while logging
    // goes on. The match is a plain substring, found anywhere in the message.
    std::vector<std::string> containing(std::string_view part) const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& l : lines_)
            if (l.find(part) != std::string::npos) out.push_back(l);
        return out;
    }

  private:
    // Mutable so that the const search can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Fixture for the launch step. The host is declared before the log, so the log is destroyed first
// and the logger is uninstalled before the host's teardown begins.
class LaunchTest : public ::testing::Test {
  protected:
    vantorel::testing::RootViewHost host;
    Lines log;
    // The waits the launch asked for between its attempts, in order.
    std::vector<std::chrono::milliseconds> pauses;

    // Replaces the wait between attempts with one that notes its length and returns at once, so
    // retries take no real time and their lengths can be compared.
    vantorel::shell::LaunchOptions options() {
        return {[this](std::chrono::milliseconds p) { pauses.push_back(p); }};
    }
    // Takes over the guard, if one is given, and then drains the queued work, so a test sees the
    // state the launch settles in and not the one at its return.
    void launch(std::optional<vantorel_core::InstanceGuard> guard = std::nullopt) {
        vantorel::shell::launch_app(host.app(), std::move(guard), options());
        host.backend().run_until_idle(host.app());
    }
    // Holds one "<id>.json" per secondary window, next to the index that lists the ids.
    std::filesystem::path windows_dir() const { return host.data_dir() / "windows"; }
};

TEST_F(LaunchTest, WindowOptionsCoverThePrimaryDisplayOrFallBack) {
    auto& services = host.backend().fake_services();
    services.displays = {{{0, 0}, {2560, 1440}}};
    auto options = vantorel::shell::main_window_options(host.app());
    EXPECT_EQ(options.title, "Vantorel");
    EXPECT_TRUE(options.maximized);
    EXPECT_EQ(options.restore_bounds, (ui::Bounds{{0, 0}, {2560, 1440}}));
    // With no display to measure, the bounds become 1440x900 at the origin.
    services.displays.clear();
    options = vantorel::shell::main_window_options(host.app());
    EXPECT_EQ(options.restore_bounds, (ui::Bounds{{0, 0}, {1440, 900}}));
}

TEST_F(LaunchTest, OneFailedAttemptLogsOneRetryAndGoesOn) {
    host.backend().fail_next_window_opens(1);
    launch();
    auto retries = log.containing("윈도우 오픈 실패(시도");
    ASSERT_EQ(retries.size(), 1u);
    // The number names the attempt that failed, not the one to come: the first of four fails, so
    // the line says 1/4, and the "Some(" after it opens the pause that follows.
    EXPECT_NE(retries[0].find("시도 1/4), 재시도: Some("), std::string::npos) << retries[0];
    // One failure means one pause: the second attempt succeeds, so no further wait is asked for.
    EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>{400ms});
    EXPECT_EQ(host.app().window_count(), 1u);
    EXPECT_EQ(host.backend().fake_services().menus.size(), 1u);
    EXPECT_FALSE(host.app().quitting());
}

TEST_F(LaunchTest, FourFailuresQuitWithoutMenuAndReleaseTheGuard) {
    const auto lock = host.root() / "lock" / "vantorel.lock";
    vantorel_core::create_instance_lock_folder(lock);
    auto outcome = vantorel_core::single_instance_acquire(lock, {});
    // Must hold before the std::get below, which throws if the lock was not acquired.
    ASSERT_TRUE(std::holds_alternative<vantorel_core::InstanceGuard>(outcome));
    // As many failures as there are attempts, so no window opens at all.
    host.backend().fail_next_window_opens(4);
    launch(std::move(std::get<vantorel_core::InstanceGuard>(outcome)));
    auto retries = log.containing("윈도우 오픈 실패(시도");
    // Four failures give three retry lines and three pauses: the fourth has no attempt after it
    // and is logged as the final one instead.
    ASSERT_EQ(retries.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(retries[i].find("시도 " + std::to_string(i + 1) + "/4"), std::string::npos) << retries[i];
    EXPECT_EQ(log.containing("윈도우 오픈 최종 실패 — 종료: ").size(), 1u);
    EXPECT_EQ(pauses.size(), 3u);
    EXPECT_TRUE(host.backend().fake_services().menus.empty());
    // The lock file is gone although the test itself holds no guard any more, so the failed launch
    // gave it up and a next start can acquire it.
    EXPECT_FALSE(std::filesystem::exists(lock));
    EXPECT_TRUE(host.app().quitting());
}

TEST_F(LaunchTest, MenuModelAndItsDispatch) {
    launch();
    const auto& menus = host.backend().fake_services().menus;
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], vantorel::shell::application_menu());
    EXPECT_EQ(menus[0].title, "Vantorel");
    ASSERT_EQ(menus[0].items.size(), 4u);
    EXPECT_EQ(menus[0].items[0], (ui::MenuItem{"New Window", "vantorel::NewWindow"}));
    EXPECT_EQ(menus[0].items[1], (ui::MenuItem{"Close Window", "vantorel::CloseWindow"}));
    EXPECT_TRUE(menus[0].items[2].separator);
    EXPECT_EQ(menus[0].items[3], (ui::MenuItem{"Quit Vantorel", "vantorel::Quit"}));
    // A separator carries no action, so dispatching it reports that nothing was handled.
    EXPECT_FALSE(ui::dispatch_menu_item(host.app(), menus[0].items[2]));

    // New Window: after the dispatch, on the process's working directory, registered in the index.
    ASSERT_TRUE(ui::dispatch_menu_item(host.app(), menus[0].items[0]));
    // The dispatch has only queued the opening: the count stays at 1 until the application runs
    // its queue.
    EXPECT_EQ(host.app().window_count(), 1u);
    host.backend().run_until_idle(host.app());
    EXPECT_EQ(host.app().window_count(), 2u);
    // Two windows are open but the index has one entry, because the first window is not registered
    // there; the index lists secondary windows.
    EXPECT_EQ(vantorel_core::load_window_index().size(), 1u);

    // Close Window on the new (active) window: unregistered, the first window stays.
    ASSERT_TRUE(ui::dispatch_menu_item(host.app(), menus[0].items[1]));
    host.backend().run_until_idle(host.app());
    EXPECT_EQ(host.app().window_count(), 1u);
    EXPECT_TRUE(vantorel_core::load_window_index().empty());
    EXPECT_FALSE(host.app().quitting());

    // Quit: with nothing unsaved at once, and it saves the window as Ctrl+Q does.
    ASSERT_TRUE(ui::dispatch_menu_item(host.app(), menus[0].items[3]));
    // Checked without draining the queue first, so the quit has to take effect within the dispatch
    // itself.
    EXPECT_TRUE(host.app().quitting());
    // The save may still be running when the quit returns, so the file is looked for after the
    // pending saves are done, with 20 seconds as the limit.
    EXPECT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
    EXPECT_TRUE(std::filesystem::exists(host.data_dir() / "sessions.json"));
}

TEST_F(LaunchTest, RestoreDropsAMissingRecordSilently) {
    vantorel_core::WindowState state;
    // Two panes without a folder; their number shows up as the pane count in the restore line
    // below.
    state.pane_roots = {std::nullopt, std::nullopt};
    std::filesystem::create_directories(windows_dir());
    // This id gets an index entry but no state file, while w1-2-4 gets both.
    vantorel_core::register_window("w1-2-3");
    vantorel_core::register_window("w1-2-4");
    ASSERT_TRUE(vantorel_core::save_window_state("w1-2-4", state).ok());

    launch();
    auto count = log.containing("보조 창 복원 대상");
    ASSERT_EQ(count.size(), 1u);
    // The count is taken from the index before any state file is loaded, so it includes the id
    // whose file is missing.
    EXPECT_EQ(count[0], "보조 창 복원 대상 2개: [\"w1-2-3\", \"w1-2-4\"]");
    EXPECT_EQ(log.containing("보조 창 복원: "), std::vector<std::string>{"보조 창 복원: w1-2-4 (패널 2개)"});
    // The main window and the one restored from w1-2-4.
    EXPECT_EQ(host.app().window_count(), 2u);
    // The id without a file is dropped from the index, so the next start does not try it again.
    EXPECT_EQ(vantorel_core::load_window_index(), std::vector<std::string>{"w1-2-4"});
}

TEST_F(LaunchTest, ARestoredWindowThatFailsToOpenKeepsItsIdAndFile) {
    // Launches while the index is still empty. The window is registered afterwards and the restore
    // called directly, so the one failure set up below hits the restored window and not the main
    // one.
    launch();
    vantorel_core::WindowState state;
    state.pane_roots = {std::nullopt};
    vantorel_core::register_window("w1-2-5");
    ASSERT_TRUE(vantorel_core::save_window_state("w1-2-5", state).ok());

    host.backend().fail_next_window_opens(1);
    vantorel::shell::restore_secondary_windows(host.app());
    host.backend().run_until_idle(host.app());
    EXPECT_EQ(host.app().window_count(), 1u);
    // Unlike a missing state file, a failed open leaves both the index entry and the file, so the
    // window can still be restored later.
    EXPECT_EQ(vantorel_core::load_window_index(), std::vector<std::string>{"w1-2-5"});
    EXPECT_TRUE(std::filesystem::exists(windows_dir() / "w1-2-5.json"));
    EXPECT_FALSE(host.app().quitting());
}

TEST_F(LaunchTest, ListenerOpensOneWindowPerRequestInArrivalOrder) {
    const auto lock = host.root() / "lock" / "vantorel.lock";
    vantorel_core::create_instance_lock_folder(lock);
    auto outcome = vantorel_core::single_instance_acquire(lock, {});
    ASSERT_TRUE(std::holds_alternative<vantorel_core::InstanceGuard>(outcome));
    auto& guard = std::get<vantorel_core::InstanceGuard>(outcome);
    auto& channel = guard.commands();
    const std::string folder = (host.root() / "other").string();
    std::filesystem::create_directories(folder);
    launch(std::move(guard));

    struct Case {
        std::vector<std::optional<std::string>> cwds;
        std::vector<std::string> lines;
    };
    // The first case queues two requests within one period, which must both be served, in order,
    // at its end. The second sends a folder name of three blanks, which is logged as received.
    const std::vector<Case> cases = {
        {{folder, std::nullopt},
         {"IPC: 새 창 요청 수신(cwd=Some(\"" + folder + "\")) — 창 오픈", "IPC: 새 창 요청 수신(cwd=None) — 창 오픈"}},
        {{std::string("   ")}, {"IPC: 새 창 요청 수신(cwd=Some(\"   \")) — 창 오픈"}},
    };
    std::size_t windows = host.app().window_count();
    // How many request lines earlier cases have logged: 0 for the first case, 2 for the second.
    std::size_t seen = 0;
    for (const auto& c : cases) {
        for (const auto& cwd : c.cwds) channel.send({cwd});
        // Requests wait for the listener's next turn. After 100 ms none may have been served,
        // after 250 ms in total all of the case's must be. The clock runs on between cases, so the
        // second case is checked at 350 and 500 ms.
        host.backend().advance(host.app(), 100ms);
        EXPECT_EQ(host.app().window_count(), windows) << "served before the period ended";
        host.backend().advance(host.app(), 150ms);
        windows += c.cwds.size();
        EXPECT_EQ(host.app().window_count(), windows);
        auto lines = log.containing("IPC: 새 창 요청 수신");
        ASSERT_EQ(lines.size(), seen + c.lines.size());
        // The log is not cleared between cases, so only the lines past `seen` belong to this one.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(seen), lines.end()), c.lines);
        seen = lines.size();
    }
    // Windows of the requests are registered; the one on `folder` has it as its first pane's folder.
    auto ids = vantorel_core::load_window_index();
    // Two requests from the first case and one from the second; the main window has no entry.
    ASSERT_EQ(ids.size(), 3u);
    auto first = vantorel_core::load_window_state(ids[0]);
    ASSERT_TRUE(first);
    ASSERT_FALSE(first->pane_roots.empty());
    EXPECT_EQ(first->pane_roots[0], folder);
    auto blank = vantorel_core::load_window_state(ids[2]);
    ASSERT_TRUE(blank);
    // A blank folder name counts as none: the window opens on the project folder.
    EXPECT_EQ(blank->pane_roots[0], host.project().string());
}

// Presses a key in the active window through its root element.
void press(vantorel::testing::RootViewHost& host, const std::string& keystroke) {
    ui::Window* window = host.app().active_window();
    // A failed assertion here leaves this helper but not the calling test, which goes on to its
    // own checks.
    ASSERT_NE(window, nullptr);
    window->handle_key_down(ui::Keystroke::parse(keystroke));
    // The key may have queued work, such as opening a window, which has to finish before the
    // caller counts windows.
    host.backend().run_until_idle(host.app());
}

TEST_F(LaunchTest, CtrlQSavesAndQuits) {
    launch();
    press(host, "ctrl-q");
    EXPECT_TRUE(host.app().quitting());
    EXPECT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
    EXPECT_TRUE(std::filesystem::exists(host.data_dir() / "sessions.json"));
}

TEST_F(LaunchTest, LastWindowCloseSavesAndQuits) {
    launch();
    ui::Window* window = host.app().active_window();
    ASSERT_NE(window, nullptr);
    // With one window open, a close request for it ends the program, and so saves as a quit does.
    window->handle_close_request();
    EXPECT_TRUE(host.app().quitting());
    EXPECT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
    EXPECT_TRUE(std::filesystem::exists(host.data_dir() / "sessions.json"));
}

TEST_F(LaunchTest, CtrlShiftNOpensAndCtrlWClosesASecondWindowWithoutSaving) {
    launch();
    press(host, "ctrl-shift-n");
    EXPECT_EQ(host.app().window_count(), 2u);
    EXPECT_EQ(vantorel_core::load_window_index().size(), 1u);
    press(host, "ctrl-w");
    EXPECT_EQ(host.app().window_count(), 1u);
    EXPECT_TRUE(vantorel_core::load_window_index().empty());
    EXPECT_FALSE(host.app().quitting());
    // Closing a window while another stays open does not write the session file; that belongs to
    // the quit.
    EXPECT_FALSE(std::filesystem::exists(host.data_dir() / "sessions.json"));
}

TEST_F(LaunchTest, TheLastWindowsCloseStopsEveryPaneAndItsAgentProcess) {
    vantorel::engine::testing::FakeAgents agents;
    agents.write_scenario("claude", {{"turns", nlohmann::json::array()}});
    auto entity = host.open_first();
    RootView& view = vantorel::engine::testing::view_of(entity);
    view.pane_roots = {host.project().string(), host.project().string()};
    // Gives each entry of pane_roots its per-pane slots, so it must follow the assignment above
    // and precede the use of pane 1 below.
    view.ensure_pane_slots();
    vantorel::engine::switch_pane_agent(view, 1, vantorel::shell::PaneAgent::Claude);
    ASSERT_TRUE(view.pane_cli[1]);
    // Read before the close, which resets the session and with it the way to ask for the process
    // id.
    const auto child = view.pane_cli[1]->child_id();
    ASSERT_TRUE(child);
    // Cleared so that a flag found set after the close was set by the close.
    for (auto& flag : view.pane_cancel) flag->store(false);

    ui::Window* window = host.app().active_window();
    ASSERT_NE(window, nullptr);
    entity.update([&](RootView& v, ui::Context<RootView>& cx) { v.close_window(*window, cx); });
    EXPECT_TRUE(host.app().quitting());
    for (const auto& flag : view.pane_cancel) EXPECT_TRUE(flag->load());
    for (const auto& session : view.pane_cli) EXPECT_FALSE(session);
    // Signal 0 sends nothing and just tests whether the process exists. The process may take a
    // moment to disappear, hence the repeated check.
    EXPECT_TRUE(vantorel::engine::testing::eventually([&] { return ::kill(*child, 0) != 0; }));
    EXPECT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
    EXPECT_TRUE(std::filesystem::exists(host.data_dir() / "sessions.json"));
}

// Closing a window that another window outlives stops the turns of its own panes, as Stop would.
TEST_F(LaunchTest, ClosingASecondWindowStopsItsTurns) {
    auto first = host.open_first();
    auto second = host.open_new_window(host.project().string());
    RootView& view = vantorel::engine::testing::view_of(second);
    view.pane_roots = {host.project().string(), host.project().string()};
    view.ensure_pane_slots();
    // Marks both panes as not stopped, so the check at the end can tell that the close set the
    // flags.
    for (auto& flag : view.pane_cancel) flag->store(false);
    ui::Window* window = host.app().active_window();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(host.app().window_count(), 2u);
    second.update([&](RootView& v, ui::Context<RootView>& cx) { v.close_window(*window, cx); });
    EXPECT_EQ(host.app().window_count(), 1u);
    EXPECT_FALSE(host.app().quitting());
    for (const auto& flag : view.pane_cancel) EXPECT_TRUE(flag->load());
}

// The quit returns only once every shell command the agent started has ended, whichever window's turn
// started it, so nothing of it runs on after the program.
TEST_F(LaunchTest, QuittingEndsEveryRunningShellCommandFirst) {
    testing_support::TempDir project;
    auto entity = host.open_first();
    agent::ToolOutput result;
    // The tool call blocks until its command ends, so it runs on a thread of its own while this
    // one quits the application.
    std::thread turn([&] {
        // The shell writes its process id, which is also its group id, to a temporary name and
        // renames it, so `group` is complete once it exists. If the command outlived the quit,
        // slept.txt would appear after the sleep. No stop callback is passed, so the pane flags
        // cannot end this command; the quit has to.
        result = agent::run_shell_tool(
            {{"command", "echo $$ > g.tmp && mv g.tmp group; sleep 30; echo slept > slept.txt"}}, project.path());
    });
    ASSERT_TRUE(vantorel::engine::testing::eventually([&] { return std::filesystem::exists(project / "group"); }));
    const int group = std::stoi(testing_support::read_file(project / "group"));
    entity.update([&](RootView& v, ui::Context<RootView>&) { v.quit_saving(host.app()); });
    // Checked once, with no waiting, because the group must already be gone when the quit returns.
    EXPECT_FALSE(testing_support::process_group_alive(group));
    // The thread writes `result`, so it is joined before the result is read.
    turn.join();
    EXPECT_TRUE(result.is_error);
    EXPECT_FALSE(std::filesystem::exists(project / "slept.txt"));
    EXPECT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
}

}  // namespace

// Every way a window or the program ends: each stops the turns of the windows it ends, whose shell commands
// then end with their whole process group and whose command-line agents end, and a window left open goes
// on. SIGTERM and SIGINT reach the program as the menu's Quit does (the backend dispatches that action).
TEST(EveryEnd, QuittingOrClosingStopsTheTurnsOfTheWindowsItEnds) {
    // Which windows a case ends: both, with the program quitting, or just the second, with the
    // first going on.
    enum class Ends { Both, Second };
    struct Case {
        const char* name;
        std::function<void(vantorel::testing::RootViewHost&)> end;  // done with the second window active
        Ends ends;
    };
    const Case cases[] = {
        {"Ctrl+Q", [](vantorel::testing::RootViewHost& h) { press(h, "ctrl-q"); }, Ends::Both},
        {"the menu's Quit", [](vantorel::testing::RootViewHost& h) {
             h.app().dispatch_app_action(std::string(ui::actions::quit));
         }, Ends::Both},
        {"closing the second window", [](vantorel::testing::RootViewHost& h) {
             h.app().active_window()->handle_close_request();
         }, Ends::Second},
        {"Ctrl+W in the second window", [](vantorel::testing::RootViewHost& h) { press(h, "ctrl-w"); }, Ends::Second},
        {"closing the last window", [](vantorel::testing::RootViewHost& h) {
             h.app().windows().front()->handle_close_request();  // the first window is closed before it
             // Lets the first close finish, so the next request finds the second window to be the
             // last one.
             h.backend().run_until_idle(h.app());
             h.app().active_window()->handle_close_request();
         }, Ends::Both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vantorel::engine::testing::FakeAgents agents;
        agents.write_scenario("claude", {{"turns", nlohmann::json::array()}});
        vantorel::testing::RootViewHost host;
        // No instance guard, and a pause that does nothing.
        vantorel::shell::launch_app(host.app(), std::nullopt, {[](std::chrono::milliseconds) {}});
        host.backend().run_until_idle(host.app());
        press(host, "ctrl-shift-n");
        ASSERT_EQ(host.app().window_count(), 2u);
        const auto open_views = vantorel::shell::open_root_views(host.app(), nullptr);
        ASSERT_EQ(open_views.size(), 2u);
        // Index 0 is taken as the window opened first and index 1 as the one opened by
        // Ctrl+Shift+N; the checks after the end rely on this order.
        std::vector<RootView*> views = {&vantorel::engine::testing::view_of(open_views[0]),
                                        &vantorel::engine::testing::view_of(open_views[1])};

        // Each window: a shell command of pane 0's turn, a Claude agent in pane 1.
        struct Running {
            std::filesystem::path folder;
            std::thread turn;
            // Written by the turn's thread, so read after the join.
            agent::ToolOutput result;
            int group = 0;
            int agent = 0;
        };
        // A folder per window keeps the `group` and slept.txt files of the two commands apart.
        std::vector<testing_support::TempDir> folders(2);
        Running running[2];
        for (std::size_t w = 0; w < 2; ++w) {
            RootView& view = *views[w];
            view.pane_roots = {host.project().string(), host.project().string()};
            view.ensure_pane_slots();
            // Has to come before the command starts: its stop callback reads pane 0's flag, and a
            // flag still set would end it at once.
            for (auto& flag : view.pane_cancel) flag->store(false);
            vantorel::engine::switch_pane_agent(view, 1, vantorel::shell::PaneAgent::Claude);
            ASSERT_TRUE(view.pane_cli[1]);
            running[w].agent = *view.pane_cli[1]->child_id();
            running[w].folder = folders[w].path();
            // Copies the pointer to the flag, not its value, so the command sees the stop that
            // ending the window sets later.
            running[w].turn = std::thread([&r = running[w], stop = view.pane_cancel[0]] {
                r.result = agent::run_shell_tool(
                    {{"command", "echo $$ > g.tmp && mv g.tmp group; sleep 30; echo slept > slept.txt"}}, r.folder,
                    agent::ShellTimings{}, [stop] { return stop->load(); });
            });
            // The end must hit a command that is really running, so the test waits until the shell
            // has reported its group.
            ASSERT_TRUE(vantorel::engine::testing::eventually(
                [&] { return std::filesystem::exists(running[w].folder / "group"); }));
            running[w].group = std::stoi(testing_support::read_file(running[w].folder / "group"));
        }
        // The second window, opened last, is the active one, as for a user who just used it.
        ASSERT_EQ(host.app().active_window(), host.app().windows().back());

        c.end(host);
        host.backend().run_until_idle(host.app());
        // The program quits just in the cases that end both windows.
        EXPECT_EQ(host.app().quitting(), c.ends == Ends::Both);
        for (std::size_t w = 0; w < 2; ++w) {
            // The second window ends in each case, the first one when the program quits too.
            const bool ended = w == 1 || c.ends == Ends::Both;
            SCOPED_TRACE(w == 0 ? "first window" : "second window");
            // The window left open still has its command and its agent running. They are then
            // stopped by hand, so the join does not wait out the 30-second sleep and the checks
            // below hold for this window as well.
            if (!ended) {
                EXPECT_TRUE(testing_support::process_group_alive(running[w].group));
                EXPECT_EQ(::kill(running[w].agent, 0), 0);
                views[w]->stop_every_turn();
            }
            running[w].turn.join();
            EXPECT_TRUE(running[w].result.is_error);
            // The tool call can return slightly before the last process of the group is gone, so
            // this is polled.
            EXPECT_TRUE(vantorel::engine::testing::eventually(
                [&] { return !testing_support::process_group_alive(running[w].group); }));
            EXPECT_TRUE(vantorel::engine::testing::eventually([&] { return ::kill(running[w].agent, 0) != 0; }));
            EXPECT_FALSE(std::filesystem::exists(running[w].folder / "slept.txt"));
        }
        // Saves of this case finish before its host is torn down and the next case starts.
        EXPECT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
    }
}
