// The composer of a real window: the SDL back end on an X server of the test's own, typed at with xdotool.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "agent/turn/agent_worker.hpp"
#include "agent/turn/turn_services.hpp"
#include "platform/desktop/recording_desktop.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/sdl_backend.hpp"
#include "platform/ui/window.hpp"
#include "root_view_host.hpp"
#include "state/root_view.hpp"
#include "root_window_on_x.hpp"
#include "testing/live_app.hpp"
#include "testing/temp_dir.hpp"
#include "testing/x_server.hpp"

namespace vantorel::composer {
namespace {

using namespace std::chrono_literals;
namespace ui = platform::ui;
using shell::RootView;

using testing_support::LiveApp;

using vantorel::testing::xdotool;

// Sends one message while the pane is idle and one while it is busy. The captured job never
// finishes, so the pane stays busy after the first message without any timing.
TEST(ComposerOnX, ATypedMessageAndEnterReachThePaneOrItsQueue) {
    // Declared first and therefore destroyed last, so the pause covers the teardown of the window
    // and the server too.
    [[maybe_unused]] testing_support::PausedLeakCheck paused_leak_check;
    // Has to outlive the backend and its window, which are clients of this server; declaring it
    // before them ensures that.
    vantorel::testing::SdlOnX x;
    if (!x.server) GTEST_FAIL() << "no X server: " << x.why;

    vantorel::testing::RootViewHost host;
    std::vector<agent::WorkerJob> jobs;  // touched on the UI thread only
    host.services().start_agent_worker = [&jobs](agent::WorkerJob job) {
        agent::lower_live_workers();  // a captured turn never runs
        jobs.push_back(std::move(job));
    };
    host.install();

    ui::SdlBackendOptions options;
    options.desktop = std::make_shared<platform::desktop::RecordingDesktop>();
    auto backend = ui::SdlBackend::create(options);
    ASSERT_TRUE(backend.ok()) << backend.error().message;
    {
        // The inner block ends the running app and the window's handles before the backend they
        // use is destroyed.
        LiveApp live(*backend);
        vantorel::testing::RootWindow opened;
        // References into opened, which the first callback fills in. The second callback therefore
        // sees the finished view and handle, although they are empty here.
        ui::Entity<RootView>& view = opened.view;
        std::optional<ui::WindowHandle>& handle = opened.handle;
        live.run(
            [&](ui::App& app) { vantorel::testing::open_root_window(app, "vantorel-composer", {1000, 700}, opened); },
            [&](LiveApp& l) {
                ASSERT_TRUE(handle);
                // Looks the window up by its handle at each use instead of keeping a reference
                // across calls.
                auto window = [&]() -> ui::Window& { return *l.app.window(*handle); };
                // The input has bounds to click on only after a frame has laid it out.
                ASSERT_TRUE(l.wait_until([&] { return !window().find_elements({ui::ElementId("composer-input")}).empty(); }));
                // Both values are fetched in one call on the UI thread. A missing native id
                // becomes 0, which the assertion below rejects.
                const auto [native, input] = l.ui_call([&] {
                    return std::pair{l.backend->native_window_id(window()).value_or(0),
                                     window().find_elements({ui::ElementId("composer-input")}).at(0).bounds.center()};
                });
                ASSERT_NE(native, 0u);
                const std::string id = std::to_string(native);
                // With --sync xdotool waits until the window has the focus; keys typed earlier
                // could be lost.
                xdotool({"windowfocus", "--sync", id});
                // The coordinates are relative to the window. Cutting them to whole pixels does no
                // harm at the centre of the input.
                xdotool({"mousemove", "--window", id, std::to_string(static_cast<int>(input.x)),
                         std::to_string(static_cast<int>(input.y)), "click", "1"});

                // Idle: the message goes out as the pane's turn.
                xdotool({"type", "--delay", "15", "hello pane"});
                xdotool({"key", "Return"});
                // xdotool returns before the app has handled the keys, so the test waits for the
                // effect instead of checking at once.
                ASSERT_TRUE(l.wait_until([&] { return !jobs.empty(); }));
                l.ui_call([&] {
                    view.update([&](RootView& v, ui::Context<RootView>&) {
                        // Guards the unsigned size() - 2 below, which would wrap around on a
                        // shorter list. The user's message is second to last because the turn has
                        // already added an entry after it. ASSERT_GE needs a function returning
                        // void, so it sits in the inner lambda.
                        ASSERT_GE(v.messages.size(), 2u);
                        EXPECT_EQ(v.messages[v.messages.size() - 2],
                                  (vantorel_core::ChatMessage{vantorel_core::ChatRole::User, "hello pane"}));
                        EXPECT_EQ(v.input, "");
                    });
                    return 0;
                });

                // Busy (the turn above still runs): the next message waits in the queue row.
                xdotool({"type", "--delay", "15", "then this"});
                xdotool({"key", "Return"});
                ASSERT_TRUE(l.wait_until([&] {
                    const auto row = window().find_elements({ui::ElementId("edit-queued-text")});
                    return !row.empty() && row[0].text == "then this";
                }));
                l.ui_call([&] {
                    // Still one job: the second message was queued and did not start a turn of its
                    // own.
                    EXPECT_EQ(jobs.size(), 1u);
                    view.update([&](RootView& v, ui::Context<RootView>&) {
                        EXPECT_EQ(v.queued_text[0], "then this");
                        EXPECT_TRUE(v.pane_busy[0]->load());
                    });
                    return 0;
                });
            });
    }
}

// Two megabytes of a log that another program (xclip) holds on the clipboard: Ctrl+V in the real window
// puts them whole into the composer; selected and copied, they reach xclip whole again.
TEST(ComposerOnX, TwoMegabytesPasteFromAnotherProgramAndCopyBackWhole) {
    [[maybe_unused]] testing_support::PausedLeakCheck paused_leak_check;
    // Checked before the X server starts. The shell returns nonzero when it finds no xclip, and
    // the test then fails instead of being skipped.
    if (std::system("command -v xclip >/dev/null 2>&1") != 0)
        GTEST_FAIL() << "xclip is not installed (scripts/bootstrap installs it)";
    vantorel::testing::SdlOnX x;
    if (!x.server) GTEST_FAIL() << "no X server: " << x.why;
    testing_support::TempDir dir;
    std::string log;
    // Adds whole lines until the text reaches 2,097,152 bytes. The running number makes every line
    // different, so a lost or swapped piece shows up in the comparison, and the Korean word puts
    // multi-byte characters throughout the text.
    for (int i = 0; log.size() < 2 * 1024 * 1024; ++i)
        log += "12:00:" + std::to_string(i % 60) + " ERROR 요청 " + std::to_string(i) + " connection reset\n";
    // The last line has no newline, so one added or trimmed on the way would also be noticed.
    log += "end of log";
    testing_support::write_file(dir / "log.txt", log);

    vantorel::testing::RootViewHost host;
    host.install();
    ui::SdlBackendOptions options;
    options.desktop = std::make_shared<platform::desktop::RecordingDesktop>();
    auto backend = ui::SdlBackend::create(options);
    ASSERT_TRUE(backend.ok()) << backend.error().message;
    {
        LiveApp live(*backend);
        vantorel::testing::RootWindow opened;
        ui::Entity<RootView>& view = opened.view;
        std::optional<ui::WindowHandle>& handle = opened.handle;
        live.run(
            [&](ui::App& app) { vantorel::testing::open_root_window(app, "vantorel-paste", {1000, 700}, opened); },
            [&](LiveApp& l) {
                ASSERT_TRUE(handle);
                auto window = [&]() -> ui::Window& { return *l.app.window(*handle); };
                ASSERT_TRUE(l.wait_until([&] { return !window().find_elements({ui::ElementId("composer-input")}).empty(); }));
                const auto [native, input] = l.ui_call([&] {
                    return std::pair{l.backend->native_window_id(window()).value_or(0),
                                     window().find_elements({ui::ElementId("composer-input")}).at(0).bounds.center()};
                });
                ASSERT_NE(native, 0u);
                const std::string id = std::to_string(native);
                xdotool({"windowfocus", "--sync", id});
                xdotool({"mousemove", "--window", id, std::to_string(static_cast<int>(input.x)),
                         std::to_string(static_cast<int>(input.y)), "click", "1"});
                ASSERT_EQ(std::system(("xclip -selection clipboard -i '" + (dir / "log.txt").string() + "'").c_str()), 0);
                // xclip takes the clipboard from a child of its own: Ctrl+V until the text is there.
                auto input_size = [&] {
                    // The view belongs to the UI thread, so even its size is read there.
                    return l.ui_call([&] {
                        std::size_t size = 0;
                        view.update([&](RootView& v, ui::Context<RootView>&) { size = v.input.size(); });
                        return size;
                    });
                };
                bool pasted = false;
                // Up to 50 key presses, each followed by as many as 25 polls 20 ms apart. Ctrl+V
                // is thus repeated only after about half a second without text, since two pastes
                // that both arrive would double the input.
                for (int attempt = 0; attempt < 50 && !pasted; ++attempt) {
                    xdotool({"key", "ctrl+v"});
                    for (int poll = 0; poll < 25 && !pasted; ++poll) {
                        // The first nonzero size counts as done, and the full length is checked
                        // right after. This relies on a paste entering the input in one step.
                        pasted = input_size() > 0;
                        if (!pasted) std::this_thread::sleep_for(20ms);
                    }
                }
                ASSERT_TRUE(pasted);
                l.ui_call([&] {
                    view.update([&](RootView& v, ui::Context<RootView>&) {
                        EXPECT_EQ(v.input.size(), log.size());
                        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both
                        // two-megabyte strings on a failure. The size check above gives the
                        // readable hint.
                        EXPECT_TRUE(v.input == log);
                    });
                    return 0;
                });
                xdotool({"key", "ctrl+a"});
                xdotool({"key", "ctrl+c"});
                std::string copied;
                // copied starts out empty, so the clipboard is read at least once. The copy
                // happens some time after the key press, hence the retries with a pause between
                // them.
                for (int attempt = 0; attempt < 100 && copied != log; ++attempt) {
                    // The timeout ends an xclip that gets no answer from the clipboard's owner, so
                    // one try cannot block the test for good.
                    std::FILE* pipe = ::popen("timeout 20 xclip -selection clipboard -o", "r");
                    copied.clear();
                    char buffer[65536];
                    // Reads blocks of up to 64 KiB until the pipe ends; the text is just over 32
                    // such blocks, so it takes at least 33 reads. Appending by length keeps a
                    // character that is split between two blocks intact.
                    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) copied.append(buffer, got);
                    ::pclose(pipe);
                    if (copied != log) std::this_thread::sleep_for(50ms);
                }
                EXPECT_EQ(copied.size(), log.size());
                EXPECT_TRUE(copied == log);
            });
    }
}

}  // namespace
}  // namespace vantorel::composer
