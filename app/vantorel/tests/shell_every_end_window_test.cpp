// Every way the program ends, in a real window (the SDL back end on an X server of the test's own): a
// hangup, SIGTERM, SIGINT, SIGQUIT, a user's signal, the X server going away, the window destroyed from
// outside, and Ctrl+Q typed at the window. Each reaches
// the same saving quit with an edited file, a draft and a planner card the file's lock keeps out, and then
// the program's last step ends every process it started, however the process left its parent.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fast_lock_clock.hpp"
#include "agent/tools/shell_tool.hpp"
#include "platform/process/command.hpp"
#include "platform/process/self.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/menu.hpp"
#include "platform/ui/sdl_backend.hpp"
#include "platform/ui/window.hpp"
#include "root_view_host.hpp"
#include "root_window_on_x.hpp"
#include "shell/launch.hpp"
#include "shell/open_windows.hpp"
#include "shell/state_writer.hpp"
#include "state/root_view.hpp"
#include "testing/live_app.hpp"
#include "testing/temp_dir.hpp"
#include "testing/x_server.hpp"
#include "vantorel_core/planner/workspace_store.hpp"
#include "vantorel_core/state/editor_doc.hpp"
#include "vantorel_core/store/file_lock.hpp"

namespace vantorel::shell {
namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace std::chrono_literals;
using testing_support::LiveApp;

using vantorel::testing::FastLockClock;

// Waits (generously) for `condition`; false when it never held.
bool eventually(const std::function<bool()>& condition) {
    for (auto deadline = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < deadline;) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// A command the agent ran that left four helpers behind, each gone from the command's reach another way;
// each writes its process id into a file of its name. The command itself ends at once.
constexpr const char* kBackgroundCommand = R"(setsid sleep 70 >/dev/null 2>&1 & echo $! > setsid.pid
nohup sleep 71 >/dev/null 2>&1 & echo $! > nohup.pid
python3 -c '
import os, time
if os.fork() == 0:
    os.setsid()
    if os.fork() == 0:
        open("double-fork.tmp", "w").write(str(os.getpid()))
        os.rename("double-fork.tmp", "double-fork.pid")
        time.sleep(72)
    os._exit(0)
os.wait()
' >/dev/null 2>&1
env -i /bin/sh -c 'sleep 73 >/dev/null 2>&1 & echo $! > env-i.pid'
echo started)";

struct End {
    const char* name;
    bool person;  // someone at the window: asked about the document, which Ctrl+S then saves
    // Given the X server and the window's X id.
    std::function<void(vantorel::testing::SdlOnX&, const std::string&)> deliver;
};
// Printed by its case's name in test names and failure messages, not as the struct's bytes.
[[maybe_unused]] void PrintTo(const End& c, std::ostream* out) { *out << c.name; }

void xdotool_key(const std::string& key) { ASSERT_TRUE(testing_support::run_xdotool({"key", key}).ok) << key; }

class EveryEndOnX : public ::testing::TestWithParam<End> {};

TEST_P(EveryEndOnX, SavesTheEditTheDraftAndThePlannerCardAndEndsEveryStartedProcess) {
    const End& end = GetParam();
    [[maybe_unused]] testing_support::PausedLeakCheck paused_leak_check;
    ASSERT_TRUE(platform::process::become_child_subreaper());
    vantorel::testing::SdlOnX x;
    if (!x.server) GTEST_FAIL() << "no X server: " << x.why;

    vantorel::testing::RootViewHost host;
    host.services().planner_lock_clock = std::make_shared<FastLockClock>();
    host.install();
    const fs::path file = host.project() / "a.txt";
    testing_support::write_file(file, "saved");
    testing_support::TempDir work;
    // The planner file's lock stays held by another writer for longer than the way out waits.
    vantorel_core::FileLock holder =
        vantorel_core::acquire_file_lock(vantorel_core::workspace_lock_path(vantorel_core::workspace_json_path()));
    ASSERT_TRUE(holder.held());

    // A server the program keeps running (as for an MCP server), with a helper of its own.
    platform::process::Command server_command("/bin/sh");
    server_command.arg("-c")
        .arg("sleep 83 >/dev/null 2>&1 & echo $! > server-child.tmp && mv server-child.tmp server-child.pid; exec sleep 84")
        .working_dir(work.path());
    auto server = server_command.spawn();
    ASSERT_TRUE(server.ok());

    // The application and its back end go before the last step, as in the program, where nothing of them is
    // used after the loop.
    {
        auto backend = ui::SdlBackend::create();
        ASSERT_TRUE(backend.ok()) << backend.error().message;
        LiveApp live(*backend);
        vantorel::testing::RootWindow opened;
        live.run(
            [&](ui::App& app) {
                app.on_action(std::string(ui::actions::quit), handle_quit_action);
                app.on_action(std::string(ui::actions::terminate), handle_terminate_action);
                vantorel::testing::open_root_window(app, "vantorel-every-end", {1100, 720}, opened);
            },
            [&](LiveApp& l) {
                ASSERT_TRUE(opened.handle);
                auto with_view = [&](auto fn) {
                    l.ui_call([&] {
                        opened.view.update([&](RootView& v, ui::Context<RootView>& cx) {
                            fn(v);
                            cx.notify();
                        });
                        return 0;
                    });
                };
                with_view([&](RootView& v) {
                    v.onboarding_open = false;
                    v.open_file = vantorel_core::EditorDoc::open("a.txt", file.string(), "saved",
                                                                 vantorel_core::DocAccess::Editable);
                    v.open_file->buffer.insert("edited ");
                    // A card typed on the kanban tab, which the held lock keeps from the file.
                    v.workspace_tab = vantorel_core::WorkspaceTab::Kanban;
                    v.set_input("kept card");
                    v.add_workspace_item();
                    v.set_input("my draft");
                    // The planner is shown: the document is behind it.
                    v.show_workbench = false;
                });
                const agent::ToolOutput ran = agent::run_shell_tool({{"command", kBackgroundCommand}}, work.path());
                ASSERT_FALSE(ran.is_error) << ran.text;
                for (const char* name : {"setsid.pid", "nohup.pid", "double-fork.pid", "env-i.pid", "server-child.pid"})
                    ASSERT_TRUE(eventually([&] { return fs::exists(work / name); })) << name;

                const std::string id = std::to_string(
                    l.ui_call([&] { return live.backend->native_window_id(*l.app.window(*opened.handle)).value_or(0); }));
                if (end.person) {
                    ASSERT_TRUE(testing_support::run_xdotool({"windowfocus", "--sync", id}).ok);
                    xdotool_key("ctrl+q");
                    ASSERT_TRUE(l.wait_until([&] {
                        bool asked = false;
                        opened.view.update([&](RootView& v, ui::Context<RootView>&) {
                            asked = v.toast.find("a.txt") != std::string::npos && v.show_workbench;
                        });
                        return asked;
                    }));
                    xdotool_key("ctrl+s");
                    ASSERT_TRUE(eventually([&] { return testing_support::read_file(file) == "savededited "; }));
                }
                end.deliver(x, id);
            },
            LiveApp::Ending::ByScript);
        EXPECT_TRUE(live.app.quitting());
    }
    // What the program does once its loop is over.
    end_started_processes();
    ASSERT_TRUE(wait_for_pending_saves(20s));
    EXPECT_EQ(testing_support::read_file(file), "savededited ");
    const std::string settings = testing_support::read_file(host.settings_file());
    EXPECT_NE(settings.find("my draft"), std::string::npos) << settings;
    EXPECT_NE(settings.find("kept_planner_edits"), std::string::npos) << settings;
    EXPECT_NE(settings.find("kept card"), std::string::npos) << settings;
    for (const char* name : {"setsid.pid", "nohup.pid", "double-fork.pid", "env-i.pid", "server-child.pid"}) {
        const int pid = std::stoi(testing_support::read_file(work / name));
        EXPECT_FALSE(platform::process::process_running(pid)) << name << " " << pid;
    }
    EXPECT_FALSE(platform::process::process_running(server->id())) << "the server";
    holder.release();
}

using vantorel::testing::SdlOnX;

const End kEnds[] = {
    {"Hangup", false, [](SdlOnX&, const std::string&) { ::kill(::getpid(), SIGHUP); }},
    {"Sigterm", false, [](SdlOnX&, const std::string&) { ::kill(::getpid(), SIGTERM); }},
    {"Sigint", false, [](SdlOnX&, const std::string&) { ::kill(::getpid(), SIGINT); }},
    {"Sigquit", false, [](SdlOnX&, const std::string&) { ::kill(::getpid(), SIGQUIT); }},
    {"Sigusr1", false, [](SdlOnX&, const std::string&) { ::kill(::getpid(), SIGUSR1); }},
    {"Sigusr2", false, [](SdlOnX&, const std::string&) { ::kill(::getpid(), SIGUSR2); }},
    {"XServerGone", false, [](SdlOnX& x, const std::string&) { x.server.reset(); }},
    // The window destroyed from outside: every later request on it is refused by the X server.
    {"WindowDestroyedFromOutside", false,
     [](SdlOnX&, const std::string& id) { ASSERT_TRUE(testing_support::run_xdotool({"windowclose", id}).ok); }},
    {"CtrlQ", true, [](SdlOnX&, const std::string&) { xdotool_key("ctrl+q"); }},
};

INSTANTIATE_TEST_SUITE_P(Ends, EveryEndOnX, ::testing::ValuesIn(kEnds),
                         [](const ::testing::TestParamInfo<End>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantorel::shell
