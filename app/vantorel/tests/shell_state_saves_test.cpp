// The window's saves: conversations through the background writer, the UI settings and a secondary
// window's layout record.

#include <gtest/gtest.h>

#include "root_view_host.hpp"
#include "vantorel_core/store/conversation_files.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/store/settings.hpp"
#include "vantorel_core/store/window_store.hpp"

namespace {

using namespace std::chrono_literals;
using vantorel::shell::PaneAgent;
using vantorel::shell::RootView;
using vantorel::testing::RootViewHost;
using vantorel_core::ChatMessage;

ChatMessage user(std::string text) { return {vantorel_core::ChatRole::User, std::move(text)}; }
ChatMessage assistant(std::string text) { return {vantorel_core::ChatRole::Assistant, std::move(text)}; }

// The edit runs inside the entity's update, so a test changes the view's fields only there; the
// context that update passes along is dropped because no edit here needs it.
void change(platform::ui::Entity<RootView>& view, const std::function<void(RootView&)>& edit) {
    view.update([&](RootView& v, platform::ui::Context<RootView>&) { edit(v); });
}

// save_state leaves the conversation files to a background writer, so a test may read them only
// after the wait has succeeded. The ASSERT returns from this helper alone: on a timeout the test
// is marked failed, but its remaining lines still run.
void save_and_wait(platform::ui::Entity<RootView>& view) {
    change(view, [](RootView& v) { v.save_state(); });
    ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
}

// A pane on the project folder with a named session and a short conversation.
void give_session(RootView& v) {
    // The label is half of the key under which the stored session is looked up later; the other
    // half is the project name taken from the pane's folder.
    v.session_label = "feature work";
    v.messages = {user("question"), assistant("answer")};
}

TEST(SaveState, FirstWindowWritesBothFilesAndTheStoredSession) {
    RootViewHost host;
    auto view = host.open_first();
    change(view, give_session);
    save_and_wait(view);

    // The same two messages are expected in three places: the single-conversation file, the panes
    // file with one list per pane (here one pane), and the stored session under project and label.
    const std::vector<ChatMessage> expected = {user("question"), assistant("answer")};
    EXPECT_EQ(vantorel_core::read_messages_file(vantorel_core::legacy_session_path()), expected);
    EXPECT_EQ(vantorel_core::read_panes_file(vantorel_core::legacy_sessions_path()),
              std::vector<std::vector<ChatMessage>>{expected});
    EXPECT_EQ(vantorel_core::load_session_messages("project", "feature work"), expected);
}

TEST(SaveState, SecondaryWindowWritesOnlyItsRecordAndTheStoredSession) {
    RootViewHost host;
    // The added '/' is the point of this setup: a plain split at the last slash would give an
    // empty project name, while the session has to be found under "project".
    auto view = host.open_new_window(host.project().string() + "/");
    change(view, give_session);
    save_and_wait(view);

    EXPECT_FALSE(std::filesystem::exists(vantorel_core::legacy_session_path()));
    EXPECT_FALSE(std::filesystem::exists(vantorel_core::legacy_sessions_path()));
    EXPECT_FALSE(std::filesystem::exists(host.settings_file()));
    EXPECT_EQ(vantorel_core::load_session_messages("project", "feature work").size(), 2u)
        << "the project is the folder's last component, a trailing '/' ignored";
    // The record is looked up by the window's own id, which a window opened this way must have,
    // since the optional is dereferenced unchecked.
    auto record = vantorel_core::load_window_state(*view.read().window_id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->panes_messages, std::vector<std::vector<ChatMessage>>{view.read().messages});
}

TEST(SaveState, SecondaryWindowWithoutIdStoresOnlyTheSession) {
    RootViewHost host;
    // Opening under an id makes this a secondary window; the id is then removed before the save,
    // so no record can be addressed.
    auto view = host.open_restored("w1-1-1", {});
    change(view, [](RootView& v) {
        v.window_id.reset();
        v.pane_roots = {std::string("/tmp/p")};
        give_session(v);
    });
    save_and_wait(view);
    // Neither the record of the former id nor the first window's file may appear: losing the id
    // must not make the window save as if it were the first one. The session still lands under
    // "p", the last component of /tmp/p.
    EXPECT_FALSE(std::filesystem::exists(vantorel_core::windows_dir() / "w1-1-1.json"));
    EXPECT_FALSE(std::filesystem::exists(vantorel_core::legacy_session_path()));
    EXPECT_EQ(vantorel_core::load_session_messages("p", "feature work").size(), 2u);
}

TEST(SaveState, NoStoredSessionWithoutABuiltInSessionAndFolder) {
    struct Case {
        std::string name;
        std::function<void(RootView&)> edit;
    };
    const std::vector<Case> cases = {
        {"command-line pane", [](RootView& v) { v.pane_agent[0] = PaneAgent::Claude; }},
        {"no folder", [](RootView& v) { v.pane_roots[0].reset(); }},
    };
    // Each case starts from a setup that would store a session and then takes away one condition.
    // A new host per case keeps the session index of one case from being seen by the next.
    for (const Case& c : cases) {
        RootViewHost host;
        auto view = host.open_first();
        change(view, give_session);
        // This edit comes after give_session and before the save, so the label and messages are
        // present and only the changed pane field can explain the empty index.
        change(view, c.edit);
        save_and_wait(view);
        EXPECT_TRUE(vantorel_core::load_session_index().empty()) << c.name;
        EXPECT_EQ(vantorel_core::read_messages_file(vantorel_core::legacy_session_path()).size(), 2u)
            << c.name << ": the conversation files are written all the same";
    }
}

TEST(SaveState, ActivePaneBeyondTheSavedListsExtendsThem) {
    RootViewHost host;
    auto view = host.open_first();
    change(view, [](RootView& v) {
        // Two saved lists cover panes 0 and 1 while the active pane is 3. The save must therefore
        // write four lists: 0 and 1 as they are, an empty one for pane 2, and the live messages as
        // number 3.
        v.pane_messages = {{user("zero")}, {user("one")}};
        v.active_pane = 3;
        v.messages = {user("three")};
    });
    save_and_wait(view);
    const auto panes = vantorel_core::read_panes_file(vantorel_core::legacy_sessions_path());
    EXPECT_EQ(panes, (std::vector<std::vector<ChatMessage>>{{user("zero")}, {user("one")}, {}, {user("three")}}));
    EXPECT_EQ(view.read().pane_messages.size(), 2u) << "a save never changes the window";
}

TEST(SaveState, BurstOfSavesLeavesTheNewestSnapshot) {
    RootViewHost host;
    auto view = host.open_first();
    // No wait stands between the saves, so snapshots of 1, 2, up to 40 messages are handed over
    // while earlier ones may still be pending. Whatever the writer does with the older ones, the
    // files must end with the 40-message snapshot, whose last text is "message 39".
    for (int i = 0; i < 40; ++i) {
        change(view, [i](RootView& v) {
            v.messages.push_back(user("message " + std::to_string(i)));
            v.save_state();
        });
    }
    ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(20s));
    const auto saved = vantorel_core::read_messages_file(vantorel_core::legacy_session_path());
    ASSERT_EQ(saved.size(), 40u);
    EXPECT_EQ(saved.back().text, "message 39");
    EXPECT_EQ(vantorel_core::read_panes_file(vantorel_core::legacy_sessions_path()).at(0).size(), 40u);
}

TEST(SaveUiSettings, WritesTheWindowsStateIntoTheSettings) {
    RootViewHost host;
    // The file is written before the window opens, so the window starts from it. Theme and
    // language are not touched below and must survive the save; the search binding must come back
    // beside the new one.
    host.write_settings(R"({"theme": "nord", "lang": "ja", "keybinds": [["search", "cmd+g"]]})");
    auto view = host.open_first();
    change(view, [](RootView& v) {
        v.font_size = 18.0f;
        v.permission_mode = 1;
        v.show_workbench = false;
        v.set_split_layout(vantorel_core::SplitLayout::LeftRight);
        // The per-pane lists must have a slot for the second pane before index 1 is written below,
        // so the layout is set first and the slots are made after it.
        v.ensure_pane_slots();
        v.pane_agent[1] = PaneAgent::Codex;
        v.pane_model_mode[1] = vantorel_core::AgentRole::Logic;
        v.pane_cli_session[1] = "codex:abc";
        v.pinned_cli_sessions = {"codex:abc"};
        v.workspace_tabs = {vantorel_core::WorkspaceTab::Todo, vantorel_core::WorkspaceTab::Dashboard};
        v.workspace_tab = vantorel_core::WorkspaceTab::Dashboard;
        v.key_bindings[vantorel_core::ShortcutAction::Palette] = *vantorel_core::KeyBinding::parse("alt+p");
        v.save_ui_settings();
    });
    // The settings are read with no wait for the background writer, so save_ui_settings must have
    // them on disk when it returns.
    const vantorel_core::Settings s = vantorel_core::settings_load(host.settings_file());
    EXPECT_EQ(s.theme, "nord");
    EXPECT_EQ(s.lang, "ja");
    EXPECT_EQ(s.font_size, 18.0f);
    EXPECT_EQ(s.permission_mode, "plan");
    EXPECT_EQ(s.active_shell, "workspace");
    EXPECT_EQ(s.split_layout, "left_right");
    EXPECT_EQ(s.pane_roots.size(), 2u);
    EXPECT_EQ(s.pane_mode, (std::vector<std::string>{"vantorel", "codex"}));
    EXPECT_EQ(s.pane_model_mode, (std::vector<std::string>{"flow", "logic"}));
    // A pane without a command-line session keeps an empty entry, so that position 1 in this list
    // still means pane 1.
    EXPECT_EQ(s.pane_cli_session, (std::vector<std::optional<std::string>>{std::nullopt, std::string("codex:abc")}));
    EXPECT_EQ(s.pinned_cli_sessions, std::vector<std::string>{"codex:abc"});
    EXPECT_EQ(s.workspace_tabs, (std::vector<std::string>{"todo", "dashboard"}));
    EXPECT_EQ(s.workspace_tab, "dashboard");
    EXPECT_EQ(s.keybinds, (std::vector<std::pair<std::string, std::string>>{{"palette", "alt+p"}, {"search", "cmd+g"}}))
        << "overrides in action order";
}

TEST(SaveUiSettings, BindingResetToItsDefaultIsGone) {
    RootViewHost host;
    host.write_settings(R"({"keybinds": [["palette", "alt+p"], ["search", "cmd+g"]]})");
    auto view = host.open_first();
    change(view, [](RootView& v) {
        // A missing map entry means the default binding. The save has to drop the palette pair
        // already in the file rather than merge with it, and leave the search pair alone.
        v.key_bindings.erase(vantorel_core::ShortcutAction::Palette);
        v.save_ui_settings();
    });
    EXPECT_EQ(vantorel_core::settings_load(host.settings_file()).keybinds,
              (std::vector<std::pair<std::string, std::string>>{{"search", "cmd+g"}}));
}

TEST(SaveUiSettings, SecondaryWindowWritesItsLayoutInstead) {
    RootViewHost host;
    auto view = host.open_new_window(std::nullopt);
    change(view, [](RootView& v) {
        v.split_show_all = true;
        v.mode = vantorel_core::AgentRole::Architect;
        v.save_ui_settings();
    });
    EXPECT_FALSE(std::filesystem::exists(host.settings_file()));
    auto record = vantorel_core::load_window_state(*view.read().window_id);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->split_show_all);
    EXPECT_EQ(record->mode, "architect");
}

TEST(PersistWindowLayout, RestoredWindowShowsWhatTheClosedOneSaved) {
    RootViewHost host;
    auto view = host.open_new_window(host.project().string());
    change(view, [](RootView& v) {
        v.set_split_layout(vantorel_core::SplitLayout::LeftRight);
        v.ensure_pane_slots();
        v.pane_roots[1] = "/tmp/right";
        v.pane_cli_session[1] = "claude:s1";
        v.pane_model_mode[1] = vantorel_core::AgentRole::Logic;
        v.workspace_tab = vantorel_core::WorkspaceTab::Todo;
        v.side_panel_open = false;
        // Pane 0 is not active, so its conversation and draft sit in the per-pane lists. Those of
        // active pane 1 are set through messages and set_input below, and the record has to
        // collect both kinds.
        v.pane_messages[0] = {user("left")};
        v.pane_drafts[0] = "left draft";
        v.active_pane = 1;
        v.messages = {user("right"), assistant("ok")};
        v.set_input("right draft, not sent");
        vantorel::shell::persist_window_layout(v);
    });
    const std::string id = *view.read().window_id;
    auto state = vantorel_core::load_window_state(id);
    ASSERT_TRUE(state);

    auto restored = host.open_restored(id, *state);
    const RootView& r = restored.read();
    EXPECT_EQ(r.split_layout, vantorel_core::SplitLayout::LeftRight);
    EXPECT_EQ(r.pane_roots, view.read().pane_roots);
    EXPECT_EQ(r.active_pane, 1u);
    EXPECT_EQ(r.messages, (std::vector<ChatMessage>{user("right"), assistant("ok")}));
    EXPECT_EQ(r.pane_messages.at(0), std::vector<ChatMessage>{user("left")});
    EXPECT_EQ(r.input, "right draft, not sent");
    EXPECT_EQ(r.pane_drafts.at(0), "left draft");
    EXPECT_EQ(r.pane_cli_session.at(1), std::optional<std::string>("claude:s1"));
    // The mode was never set directly: the restored window takes it from the active pane's entry,
    // pane_model_mode[1]. The project root checked below likewise follows pane_roots[1].
    EXPECT_EQ(r.mode, vantorel_core::AgentRole::Logic);
    EXPECT_EQ(r.workspace_tab, vantorel_core::WorkspaceTab::Todo);
    EXPECT_FALSE(r.side_panel_open);
    EXPECT_EQ(r.project_root, "/tmp/right");
}

TEST(CustomBindingsNext, WalksTheOverriddenActionsInOrder) {
    RootViewHost host;
    auto view = host.open_first();
    change(view, [](RootView& v) {
        // Search is inserted before Palette on purpose; the walk must still give Palette first,
        // because it follows the list of ids.
        v.key_bindings[vantorel_core::ShortcutAction::Search] = *vantorel_core::KeyBinding::parse("cmd+g");
        v.key_bindings[vantorel_core::ShortcutAction::Palette] = *vantorel_core::KeyBinding::parse("cmd+shift+k");
    });
    const std::vector<std::uint8_t> ids = {0, 1, 2, 3, 4, 5, 6, 7};
    std::size_t cursor = 0;
    auto first = vantorel::shell::custom_bindings_next(cursor, ids, view.read());
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (std::pair<std::string, std::string>{"palette", "cmd+shift+k"}));
    // The cursor stops one past the match: ids 0 to 3 have no override, id 4 is the palette, so
    // the next call resumes at index 5 and cannot return the same binding twice.
    EXPECT_EQ(cursor, 5u);
    auto second = vantorel::shell::custom_bindings_next(cursor, ids, view.read());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->first, "search");
    // With no override left, the call returns nothing and leaves the cursor at the end, 8 for
    // these ids.
    EXPECT_FALSE(vantorel::shell::custom_bindings_next(cursor, ids, view.read()));
    EXPECT_EQ(cursor, ids.size());
}

}  // namespace
