// The ways out of the program and of its windows: Ctrl+Q in any window asks about an unsaved document in
// every window, Ctrl+S saves the document a prompt named, and every way out keeps the planner's unsaved edits
// and saves every window.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fast_lock_clock.hpp"
#include "platform/ui/menu.hpp"
#include "handlers/settings_handlers.hpp"
#include "log_lines.hpp"
#include "planner_test_support.hpp"
#include "platform/files/private_file.hpp"
#include "root_view_host.hpp"
#include "shell/launch.hpp"
#include "shell/state_writer.hpp"
#include "shell_key_host.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/state/editor_doc.hpp"
#include "vantorel_core/store/conversation_files.hpp"
#include "vantorel_core/store/settings.hpp"
#include "vantorel_core/store/window_store.hpp"
#include "updater/installer.hpp"
#include "vantorel_core/planner/workspace_store.hpp"
#include "vantorel_core/store/file_lock.hpp"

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

// What the prompt says works from wherever the keys are: Ctrl+S in the window that asked saves the other
// window's document it named, and Ctrl+S in the document's own window saves it with the composer focused.
TEST(QuitEveryWindow, CtrlSSavesTheNamedDocumentFromAnyFocusInAnyWindow) {
    for (const bool in_asking_window : {true, false}) {
        SCOPED_TRACE(in_asking_window ? "Ctrl+S in the window that asked" : "Ctrl+S in the document's window");
        TwoWindows t;
        const std::filesystem::path file = t.host.project() / "a.txt";
        testing_support::write_file(file, "saved");
        t.first.view.update([&](RootView& v, platform::ui::Context<RootView>&) {
            v.open_file->full_path = file.string();
            v.input_focused = true;
            v.editor_focused = false;
        });
        t.second.window->key_down("ctrl-q");
        ASSERT_FALSE(t.host.app().quitting());
        (in_asking_window ? t.second : t.first).window->key_down("ctrl-s");
        EXPECT_EQ(testing_support::read_file(file), "savededited ");
        EXPECT_EQ(t.first.view.read().input, "first window's draft") << "the key typed nothing into the composer";
        t.second.window->key_down("ctrl-q");
        EXPECT_TRUE(t.host.app().quitting()) << "nothing unsaved is left to ask about";
    }
}

// Opens `name` of the project in `view` with `typed` typed at its start (nothing typed: unsaved nothing).
void open_edited(RootView& view, const std::filesystem::path& file, const std::string& typed) {
    view.open_file = vantorel_core::EditorDoc::open(file.filename().string(), file.string(), "saved",
                                                    vantorel_core::DocAccess::Editable);
    if (!typed.empty()) view.open_file->buffer.insert(typed);
}

// Each window holds an unsaved document, the second one's behind the planner: the quit's question names both,
// brings the hidden one into view, and Ctrl+S in the window that asked saves both.
TEST(QuitEveryWindow, ThePromptNamesTheUnsavedDocumentOfEveryWindowAndCtrlSSavesThemAll) {
    TwoWindows t;
    const std::filesystem::path a = t.host.project() / "a.txt", b = t.host.project() / "b.txt";
    testing_support::write_file(a, "saved");
    testing_support::write_file(b, "saved");
    t.first.view.update([&](RootView& v, platform::ui::Context<RootView>&) { open_edited(v, a, "edited "); });
    t.second.view.update([&](RootView& v, platform::ui::Context<RootView>&) {
        open_edited(v, b, "other ");
        v.show_workbench = false;
    });
    t.second.window->key_down("ctrl-q");
    ASSERT_FALSE(t.host.app().quitting());
    EXPECT_EQ(t.second.view.read().toast, "Unsaved changes in a.txt, b.txt: Ctrl+S saves, repeat to discard");
    EXPECT_TRUE(t.second.view.read().show_workbench) << "the hidden document is brought into view";

    t.second.window->key_down("ctrl-s");
    EXPECT_EQ(testing_support::read_file(a), "savededited ");
    EXPECT_EQ(testing_support::read_file(b), "savedother ");
    t.second.window->key_down("ctrl-q");
    EXPECT_TRUE(t.host.app().quitting()) << "nothing unsaved is left to ask about";
}

// The quit asked for again drops only the documents its question named: one edited since is asked about first.
TEST(QuitEveryWindow, TheRepeatDropsOnlyWhatTheQuestionNamed) {
    TwoWindows t;
    const std::filesystem::path a = t.host.project() / "a.txt", b = t.host.project() / "b.txt";
    testing_support::write_file(a, "saved");
    testing_support::write_file(b, "saved");
    t.first.view.update([&](RootView& v, platform::ui::Context<RootView>&) { open_edited(v, a, "edited "); });
    t.second.view.update([&](RootView& v, platform::ui::Context<RootView>&) { open_edited(v, b, ""); });
    t.second.window->key_down("ctrl-q");
    EXPECT_EQ(t.second.view.read().toast, "Unsaved changes in a.txt: Ctrl+S saves, repeat to discard");
    t.second.view.update([](RootView& v, platform::ui::Context<RootView>&) { v.open_file->buffer.insert("late "); });

    t.second.window->key_down("ctrl-q");
    EXPECT_FALSE(t.host.app().quitting()) << "b.txt was not named";
    EXPECT_EQ(t.second.view.read().toast, "Unsaved changes in a.txt, b.txt: Ctrl+S saves, repeat to discard");
    t.second.window->key_down("ctrl-q");
    EXPECT_TRUE(t.host.app().quitting());
    EXPECT_EQ(testing_support::read_file(a), "saved");
    EXPECT_EQ(testing_support::read_file(b), "saved");
}

// A termination nobody can answer, with the open file changed on disk meanwhile (an agent wrote it): the
// file keeps the other program's text, and the edit is kept in a recovery copy with the text it was made
// over; the next start opens it again, unsaved over that text, and says so. Its first save finds the other
// program's change and warns; the second writes.
TEST(QuitEveryWindow, ASignalKeepsAnEditTheChangedFileDidNotTakeForTheNextStart) {
    TwoWindows t;
    t.host.app().on_action(std::string(platform::ui::actions::terminate), vantorel::shell::handle_terminate_action);
    const std::filesystem::path a = t.host.project() / "a.txt";
    testing_support::write_file(a, "saved");
    t.first.view.update([&](RootView& v, platform::ui::Context<RootView>&) { open_edited(v, a, "edited "); });
    testing_support::write_file(a, "agent's text");

    platform::ui::dispatch_terminate(t.host.app());
    ASSERT_TRUE(vantorel::testing::step_until([&] { t.host.backend().advance(t.host.app(), 20ms, 20ms); },
                                              [&] { return t.host.app().quitting(); }));
    ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
    EXPECT_EQ(testing_support::read_file(a), "agent's text") << "the other program's change is not overwritten";
    const std::filesystem::path copy = t.host.settings_file().parent_path() / "kept-documents" / "main.json";
    ASSERT_TRUE(std::filesystem::exists(copy)) << "a recovery copy beside the settings";

    RootViewHost next;
    next.write_settings(testing_support::read_file(t.host.settings_file()));
    const std::filesystem::path next_copy = next.settings_file().parent_path() / "kept-documents" / "main.json";
    testing_support::write_file(next_copy, testing_support::read_file(copy));
    auto started = next.open_first();
    const RootView& view = started.read();
    ASSERT_TRUE(view.open_file);
    EXPECT_EQ(view.open_file->full_path, a.string());
    EXPECT_EQ(view.open_file->buffer.text, "savededited ");
    EXPECT_EQ(view.open_file->saved_text, "saved");
    EXPECT_TRUE(view.show_workbench);
    EXPECT_NE(view.toast.find("a.txt"), std::string::npos) << view.toast;
    EXPECT_FALSE(std::filesystem::exists(next_copy)) << "taken: the editor holds the edit now";
    started.update([](RootView& v, platform::ui::Context<RootView>& cx) { v.save_editor_file(cx); });
    EXPECT_TRUE(started.read().open_file->external_change) << "the first save warns";
    EXPECT_EQ(testing_support::read_file(a), "agent's text");
    started.update([](RootView& v, platform::ui::Context<RootView>& cx) { v.save_editor_file(cx); });
    EXPECT_EQ(testing_support::read_file(a), "savededited ") << "the second save writes";
}

// A recovery copy an earlier version kept, without the text its edit was made over, opens over the file as
// it is now.
TEST(QuitEveryWindow, ARecoveryCopyWithoutItsBaseOpensOverTheFileAsItIs) {
    RootViewHost host;
    const std::filesystem::path a = host.project() / "a.txt";
    testing_support::write_file(a, "on disk");
    testing_support::write_file(host.settings_file().parent_path() / "kept-documents" / "main.json",
                                nlohmann::json{{"rel_path", "a.txt"}, {"full_path", a.string()}, {"text", "kept"}}.dump());
    auto started = host.open_first();
    const RootView& view = started.read();
    ASSERT_TRUE(view.open_file);
    EXPECT_EQ(view.open_file->buffer.text, "kept");
    EXPECT_EQ(view.open_file->saved_text, "on disk");
    started.update([](RootView& v, platform::ui::Context<RootView>& cx) { v.save_editor_file(cx); });
    EXPECT_EQ(testing_support::read_file(a), "kept") << "nothing changed since the file was read: the save writes";
}

TEST(QuitEveryWindow, WithoutUnsavedDocumentsCtrlQQuitsAtOnce) {
    TwoWindows t;
    t.first.view.update([](RootView& v, platform::ui::Context<RootView>&) { v.open_file.reset(); });
    t.second.window->key_down("ctrl-q");
    EXPECT_TRUE(t.host.app().quitting());
}

using vantorel::testing::FastLockClock;

bool file_has_card(const std::filesystem::path& workspace, const std::string& title) {
    const vantorel_core::WorkspaceStore store =
        vantorel_core::load_workspace_store(workspace).value_or(vantorel_core::WorkspaceStore{});
    for (const auto& column : store.kanban.columns)
        for (const auto& card : column.cards)
            if (card.title == title) return true;
    return false;
}

bool shows_card(const RootView& view, const std::string& title) {
    const vantorel_core::WorkspaceStore store = vantorel::testing::store_of(view);
    for (const auto& column : store.kanban.columns)
        for (const auto& card : column.cards)
            if (card.title == title) return true;
    return false;
}

// Enter in the planner's input on the kanban tab: a card the window shows and has not written yet.
void type_card(RootView& view, const std::string& title) {
    view.workspace_tab = vantorel_core::WorkspaceTab::Kanban;
    const std::string draft = view.input;
    view.set_input(title);
    view.add_workspace_item();
    view.set_input(draft);
}

// Every way out of a window or of the program, each with a planner card typed and not yet written and an
// unsaved document in the window it leaves, with the planner file's lock free and with it held by a live
// writer for longer than the way out's bound. A person's way asks about the document first (the hidden
// document is brought into view) and drops it only when asked again; a termination signal, which nobody can
// answer, saves it. The card reaches the file, or, past the bound, is kept: in the window state for the
// next start, or, when a second window closes, in the window that stays. Every way saves the drafts.
TEST(QuitEveryWindow, EveryWayOutKeepsThePlannerEditAndAsksOrSavesTheDocument) {
    namespace actions = platform::ui::actions;
    enum class Doc { Asked, Saved };
    struct Way {
        const char* name;
        std::function<void(TwoWindows&)> ask;
        Doc doc;
        bool closes_second_only = false;  // the second window leaves; the program goes on
    };
    auto restart = [](TwoWindows& t) {
        t.first.view.update([&](RootView& v, platform::ui::Context<RootView>& cx) {
            const std::filesystem::path staging = updater::staging_folder(t.host.root() / "tmp", ::getpid());
            (void)platform::files::create_fresh_private_directory(staging);
            v.download_status->store(updater::UpdateStatus::ready());
            v.downloaded_update->store(updater::PendingInstall{"/opt/V", staging / "Vantorel-setup.tar.gz", "vantorel"});
            vantorel::handlers::run_update_action(v, true, cx);
        });
    };
    const Way ways[] = {
        {"Ctrl+Q in the second window", [](TwoWindows& t) { t.second.window->key_down("ctrl-q"); }, Doc::Asked},
        {"the menu's Quit",
         [](TwoWindows& t) { platform::ui::dispatch_menu_item(t.host.app(), {"Quit Vantorel", std::string(actions::quit)}); },
         Doc::Asked},
        {"the last window's close",
         [](TwoWindows& t) {
             if (t.host.app().window_count() > 1) t.second.window->window().handle_close_request();
             t.first.window->window().handle_close_request();
         },
         Doc::Asked},
        {"Ctrl+W on the last window",
         [](TwoWindows& t) {
             if (t.host.app().window_count() > 1) t.second.window->window().handle_close_request();
             t.first.window->key_down("ctrl-w");
         },
         Doc::Asked},
        {"a second window's close", [](TwoWindows& t) { t.second.window->window().handle_close_request(); },
         Doc::Asked, true},
        {"SIGINT or SIGTERM", [](TwoWindows& t) { platform::ui::dispatch_terminate(t.host.app()); }, Doc::Saved},
        {"the restart into a new version", restart, Doc::Asked},
    };
    for (const bool lock_held : {false, true}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (lock_held ? ", lock held past the bound" : ", lock free"));
            vantorel::testing::LogLines log;
            TwoWindows t;
            t.host.services().planner_lock_clock = std::make_shared<FastLockClock>();
            t.host.install();
            t.host.app().on_action(std::string(actions::quit), vantorel::shell::handle_quit_action);
            t.host.app().on_action(std::string(actions::terminate), vantorel::shell::handle_terminate_action);
            for (RootViewHost::Shown* shown : {&t.first, &t.second})
                shown->window->window().set_close_action(std::string(actions::close_window));
            // The window that is left holds the document and the card: the second one when it closes alone.
            RootViewHost::Shown& leaver = way.closes_second_only ? t.second : t.first;
            if (way.closes_second_only) {
                t.second.view.update([&](RootView& v, platform::ui::Context<RootView>&) {
                    t.first.view.update([&](RootView& first, platform::ui::Context<RootView>&) {
                        v.open_file = std::move(first.open_file);
                        first.open_file.reset();
                    });
                });
            }
            const std::filesystem::path file = t.host.project() / "a.txt";
            testing_support::write_file(file, "saved");
            const std::filesystem::path workspace = leaver.view.read().workspace_path;
            const auto lock_path = vantorel_core::workspace_lock_path(workspace);
            vantorel_core::FileLock holder;
            if (lock_held) holder = vantorel_core::acquire_file_lock(lock_path);
            ASSERT_EQ(holder.held(), lock_held);
            leaver.view.update([&](RootView& v, platform::ui::Context<RootView>&) {
                v.open_file->full_path = file.string();
                // The planner is shown: the document is behind it.
                v.show_workbench = false;
                type_card(v, "kept card");
            });
            t.second.view.update([](RootView& v, platform::ui::Context<RootView>&) { v.set_input("second draft"); });

            platform::ui::App& app = t.host.app();
            auto gone = [&] { return way.closes_second_only ? app.window_count() == 1 : app.quitting(); };
            way.ask(t);
            if (way.doc == Doc::Asked) {
                EXPECT_FALSE(gone()) << "the unsaved document keeps the window open";
                const std::string toasts = t.first.view.read().toast + t.second.view.read().toast;
                EXPECT_NE(toasts.find("a.txt"), std::string::npos) << toasts;
                EXPECT_TRUE(leaver.view.read().show_workbench) << "the document asked about is brought into view";
                // Asked again (Ctrl+W closes the editor, now shown, before the window).
                for (int press = 0; press < 3 && !gone() && !leaver.view.read().leaving; ++press) way.ask(t);
            }
            ASSERT_TRUE(vantorel::testing::step_until([&] { t.host.backend().advance(app, 20ms, 20ms); }, gone));
            ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
            EXPECT_EQ(testing_support::read_file(file), way.doc == Doc::Saved ? "savededited " : "saved")
                << "dropped only when the user said so twice";

            if (!lock_held) {
                EXPECT_TRUE(file_has_card(workspace, "kept card")) << "written on the way out";
                EXPECT_TRUE(log.containing("워크스페이스 변경을 저장하지 못함").empty());
            } else {
                EXPECT_FALSE(file_has_card(workspace, "kept card")) << "nothing written beside the holder";
                holder.release();
                if (way.closes_second_only) {
                    // The window that stays took the card as its own edit and writes it once the lock is free.
                    EXPECT_TRUE(shows_card(t.first.view.read(), "kept card"));
                    ASSERT_TRUE(vantorel::testing::step_until([&] { t.host.backend().advance(app, 50ms, 50ms); },
                                                              [&] { return file_has_card(workspace, "kept card"); }));
                } else {
                    EXPECT_EQ(log.containing("워크스페이스 변경을 저장하지 못함").size(), 1u) << "the window says so";
                    const std::string settings = testing_support::read_file(t.host.settings_file());
                    EXPECT_NE(settings.find("kept_planner_edits"), std::string::npos) << settings;
                    // The next start carries the card onto the file.
                    RootViewHost next;
                    next.write_settings(settings);
                    testing_support::write_file(next.data_dir() / "workspace.json", testing_support::read_file(workspace));
                    auto started = next.open_first();
                    EXPECT_TRUE(shows_card(started.read(), "kept card"));
                    ASSERT_TRUE(vantorel::testing::step_until(
                        [&] { next.backend().advance(next.app(), 50ms, 50ms); },
                        [&] { return file_has_card(started.read().workspace_path, "kept card"); }));
                    ASSERT_TRUE(vantorel::testing::step_until(
                        [&] { next.backend().advance(next.app(), 50ms, 50ms); }, [&] {
                            return testing_support::read_file(next.settings_file()).find("kept_planner_edits") ==
                                   std::string::npos;
                        }))
                        << "once written, the edits are no longer kept for a start";
                }
            }
            if (!way.closes_second_only) {
                const std::string settings = testing_support::read_file(t.host.settings_file());
                EXPECT_NE(settings.find("first window's draft"), std::string::npos);
                if (const std::optional<std::string> id = t.second.view.read().window_id) {
                    const std::optional<vantorel_core::WindowState> state = vantorel_core::load_window_state(*id);
                    ASSERT_TRUE(state);
                    EXPECT_EQ(state->pane_drafts, std::vector<std::string>{"second draft"});
                }
            }
        }
    }
}

}  // namespace
