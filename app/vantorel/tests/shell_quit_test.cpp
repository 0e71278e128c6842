// Quitting with more than one window open: Ctrl+Q in any window asks about an unsaved document in every
// window, and the quit saves every window.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "root_view_host.hpp"
#include "shell/state_writer.hpp"
#include "shell_key_host.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/state/editor_doc.hpp"
#include "vantorel_core/store/conversation_files.hpp"
#include "vantorel_core/store/settings.hpp"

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

}  // namespace
