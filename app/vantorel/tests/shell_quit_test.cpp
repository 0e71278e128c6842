// Quitting with more than one window open: Ctrl+Q in any window asks about an unsaved document in every
// window, and the quit saves every window.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/menu.hpp"
#include "root_view_host.hpp"
#include "shell/launch.hpp"
#include "shell/state_writer.hpp"
#include "shell_key_host.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/state/editor_doc.hpp"
#include "vantorel_core/store/conversation_files.hpp"
#include "vantorel_core/store/settings.hpp"
#include "vantorel_core/store/window_store.hpp"

namespace {

using namespace std::chrono_literals;
using vantorel::shell::RootView;
using vantorel::testing::RootViewHost;

platform::ui::Div whole_window(RootView& view, platform::ui::Context<RootView>& cx,
                               platform::ui::Window& window) {
    return view.render(window, cx);
}

// Two main windows drawn by their own render: the first with "a.txt" edited and not saved, the second on
// the project with nothing open.
struct TwoWindows {
    TwoWindows() {
        first = host.show_first(whole_window);
        second = host.show_new_window(whole_window);
        for (RootViewHost::Shown* shown : {&first, &second}) {
            shown->view.update([](RootView& v, platform::ui::Context<RootView>&) {
                vantorel::testing::settle(v);
                v.onboarding_open = false;
            });
        }
        first.view.update([](RootView& v, platform::ui::Context<RootView>&) {
            v.open_file = vantorel_core::EditorDoc::open("a.txt", "/tmp/a.txt", "saved",
                                                         vantorel_core::DocAccess::Editable);
            v.open_file->buffer.insert("edited ");
            v.messages = {{vantorel_core::ChatRole::User, "first window's question"}};
            v.set_input("first window's draft");
        });
        second.window->run_until_idle();
    }
    RootViewHost host;
    RootViewHost::Shown first;
    RootViewHost::Shown second;
};

TEST(QuitEveryWindow, CtrlQInAnotherWindowAsksAboutTheUnsavedFileFirst) {
    TwoWindows t;
    t.second.window->key_down("ctrl-q");
    EXPECT_FALSE(t.host.app().quitting()) << "the first window's unsaved file keeps the program open";
    EXPECT_EQ(t.second.view.read().toast, "Unsaved changes in a.txt: Ctrl+S saves, repeat to discard");
    ASSERT_TRUE(t.first.view.read().open_file);
    EXPECT_EQ(t.first.view.read().open_file->buffer.text, "savededited ");

    t.second.window->key_down("ctrl-q");
    EXPECT_TRUE(t.host.app().quitting()) << "the quit asked for again goes ahead";
    ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
    // The quit saved the first window too: its conversation and its draft.
    EXPECT_EQ(vantorel_core::read_messages_file(vantorel_core::legacy_session_path()),
              (std::vector<vantorel_core::ChatMessage>{
                  {vantorel_core::ChatRole::User, "first window's question"}}));
    EXPECT_NE(testing_support::read_file(t.host.settings_file()).find("first window's draft"),
              std::string::npos);
}

TEST(QuitEveryWindow, WithoutUnsavedDocumentsCtrlQQuitsAtOnce) {
    TwoWindows t;
    t.first.view.update([](RootView& v, platform::ui::Context<RootView>&) { v.open_file.reset(); });
    t.second.window->key_down("ctrl-q");
    EXPECT_TRUE(t.host.app().quitting());
}

// Every way of quitting goes the one way: from a person (Ctrl+Q in the second window, the menu's Quit, the
// last window's close) the first request asks about the first window's unsaved file and the second one,
// within the toast's time, quits; a termination signal, which nobody can answer, quits at once and writes
// the file. Every way saves both windows' drafts.
TEST(QuitEveryWindow, EveryWayOfQuittingAsksOrKeepsTheEditsAndSavesTheDrafts) {
    namespace actions = platform::ui::actions;
    struct Case {
        const char* name;
        std::function<void(TwoWindows&)> ask;
        bool asks_first;
    };
    const Case cases[] = {
        {"Ctrl+Q in the second window", [](TwoWindows& t) { t.second.window->key_down("ctrl-q"); }, true},
        {"the menu's Quit",
         [](TwoWindows& t) {
             platform::ui::dispatch_menu_item(t.host.app(), {"Quit Vantorel", std::string(actions::quit)});
         },
         true},
        {"the last window's close",
         [](TwoWindows& t) {
             if (t.host.app().window_count() > 1)
                 t.second.window->window().handle_close_request();
             t.first.window->window().handle_close_request();
         },
         true},
        {"SIGTERM", [](TwoWindows& t) { platform::ui::dispatch_terminate(t.host.app()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoWindows t;
        // The handlers and the close action the program's launch installs.
        t.host.app().on_action(std::string(actions::quit), vantorel::shell::handle_quit_action);
        t.host.app().on_action(std::string(actions::terminate), vantorel::shell::handle_terminate_action);
        for (RootViewHost::Shown* shown : {&t.first, &t.second})
            shown->window->window().set_close_action(std::string(actions::close_window));
        const std::filesystem::path file = t.host.project() / "a.txt";
        testing_support::write_file(file, "saved");
        t.first.view.update([&](RootView& v, platform::ui::Context<RootView>&) {
            v.open_file->full_path = file.string();
        });
        t.second.view.update([](RootView& v, platform::ui::Context<RootView>&) { v.set_input("second draft"); });

        c.ask(t);
        if (c.asks_first) {
            EXPECT_FALSE(t.host.app().quitting()) << "the unsaved file keeps the program open";
            const std::string toasts = t.first.view.read().toast + t.second.view.read().toast;
            EXPECT_NE(toasts.find("a.txt"), std::string::npos) << toasts;
            c.ask(t);
        }
        EXPECT_TRUE(t.host.app().quitting());
        ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
        EXPECT_EQ(testing_support::read_file(file), c.asks_first ? "saved" : "savededited ")
            << "dropped only when the user said so twice";
        const std::string settings = testing_support::read_file(t.host.settings_file());
        EXPECT_NE(settings.find("first window's draft"), std::string::npos);
        // The second window, unless it was closed on its own before (then it is forgotten), keeps its draft
        // in its layout record.
        if (const std::optional<std::string> id = t.second.view.read().window_id) {
            const std::optional<vantorel_core::WindowState> state = vantorel_core::load_window_state(*id);
            ASSERT_TRUE(state);
            EXPECT_EQ(state->pane_drafts, std::vector<std::string>{"second draft"});
        }
    }
}

}  // namespace
