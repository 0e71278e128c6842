// The ways out nobody answers, in a real window (the SDL back end on an X server of the test's own): a
// hangup, SIGTERM and the X server going away, each with the open file changed on disk by another program
// since it was opened, whether or not a Ctrl+S has warned of it. None writes over the other program's
// change: the edit is kept for the next start, with the text it was made over.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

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
#include "vantorel_core/state/editor_doc.hpp"

namespace vantorel::shell {
namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace std::chrono_literals;
using testing_support::LiveApp;
using vantorel::testing::SdlOnX;

struct End {
    const char* name;
    bool warned;  // a Ctrl+S found the change and warned before the end came
    std::function<void(SdlOnX&)> deliver;
};

class OutsideChangeAtEveryEnd : public ::testing::TestWithParam<End> {};

TEST_P(OutsideChangeAtEveryEnd, KeepsTheOtherProgramsTextAndTheEditForTheNextStart) {
    const End& end = GetParam();
    [[maybe_unused]] testing_support::PausedLeakCheck paused_leak_check;
    SdlOnX x;
    if (!x.server) GTEST_SKIP() << "no X server: " << x.why;

    vantorel::testing::RootViewHost host;
    host.install();
    const fs::path file = host.project() / "a.txt";
    testing_support::write_file(file, "saved");
    {
        auto backend = ui::SdlBackend::create();
        ASSERT_TRUE(backend.ok()) << backend.error().message;
        LiveApp live(*backend);
        vantorel::testing::RootWindow opened;
        live.run(
            [&](ui::App& app) {
                app.on_action(std::string(ui::actions::quit), handle_quit_action);
                app.on_action(std::string(ui::actions::terminate), handle_terminate_action);
                vantorel::testing::open_root_window(app, "vantorel-outside-change", {900, 600}, opened);
            },
            [&](LiveApp& l) {
                ASSERT_TRUE(opened.handle);
                l.ui_call([&] {
                    opened.view.update([&](RootView& v, ui::Context<RootView>& cx) {
                        v.onboarding_open = false;
                        v.open_file = vantorel_core::EditorDoc::open("a.txt", file.string(), "saved",
                                                                     vantorel_core::DocAccess::Editable);
                        v.open_file->buffer.insert("edited ");
                        v.show_workbench = true;
                        // Another program writes the file while it is open.
                        testing_support::write_file(file, "outside");
                        if (end.warned) v.save_editor_file(cx);
                        cx.notify();
                    });
                    return 0;
                });
                end.deliver(x);
            },
            LiveApp::Ending::ByScript);
        EXPECT_TRUE(live.app.quitting());
    }
    ASSERT_TRUE(wait_for_pending_saves(20s));
    EXPECT_EQ(testing_support::read_file(file), "outside") << "the way out wrote over the other program's change";
    const fs::path copy = host.settings_file().parent_path() / "kept-documents" / "main.json";
    ASSERT_TRUE(fs::exists(copy)) << "the edit is kept for the next start";
    const nlohmann::json kept = nlohmann::json::parse(testing_support::read_file(copy));
    EXPECT_EQ(kept.at("text"), "savededited ");
    EXPECT_EQ(kept.at("based_on"), "saved");
}

const End kEnds[] = {
    {"HangupUnwarned", false, [](SdlOnX&) { ::kill(::getpid(), SIGHUP); }},
    {"HangupAfterAWarning", true, [](SdlOnX&) { ::kill(::getpid(), SIGHUP); }},
    {"SigtermUnwarned", false, [](SdlOnX&) { ::kill(::getpid(), SIGTERM); }},
    {"SigtermAfterAWarning", true, [](SdlOnX&) { ::kill(::getpid(), SIGTERM); }},
    {"XServerGoneUnwarned", false, [](SdlOnX& x) { x.server.reset(); }},
    {"XServerGoneAfterAWarning", true, [](SdlOnX& x) { x.server.reset(); }},
};

INSTANTIATE_TEST_SUITE_P(Ends, OutsideChangeAtEveryEnd, ::testing::ValuesIn(kEnds),
                         [](const ::testing::TestParamInfo<End>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantorel::shell
