// Building a main window's root view: the first window from the settings and the previous run's files, new
// secondary windows and restored ones.

#include <gtest/gtest.h>

#include <functional>

#include "engine/pane_agent_switch.hpp"
#include "engine_test_support.hpp"
#include "root_view_host.hpp"
#include "vantorel_core/store/settings.hpp"
#include "vantorel_core/store/conversation_files.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/store/window_store.hpp"

namespace {

using testing_support::write_file;
using vantorel::shell::PaneAgent;
using vantorel::shell::RootView;
using vantorel::testing::RootViewHost;
using vantorel_core::AgentRole;
using vantorel_core::ChatMessage;
using vantorel_core::WorkspaceTab;

// Takes the text by value and moves it into the message. The tests compare whole messages, so what
// these two helpers build must equal what comes back from a saved file.
ChatMessage user(std::string text) { return {vantorel_core::ChatRole::User, std::move(text)}; }
ChatMessage assistant(std::string text) { return {vantorel_core::ChatRole::Assistant, std::move(text)}; }

// The lengths of every per-pane list but `pane_messages`, which takes saved lists as they are.
std::vector<std::size_t> per_pane_lengths(const RootView& v) {
    // Returns bare sizes so that one loop can hold lists of different element types to one pane
    // count. The 24 entries are kept by hand: a per-pane list that is not added here can have a
    // wrong length without a test noticing.
    return {v.pane_output.size(),           v.pane_history.size(),         v.pane_history_version.size(),
            v.pane_turn_origin.size(),      v.pane_mcp_slot.size(),        v.queued_text.size(),
            v.pane_agent.size(),            v.pane_model_mode.size(),      v.pane_cli.size(),
            v.pane_slash_commands.size(),   v.pane_cli_session.size(),     v.pane_cli_interrupted.size(),
            v.pane_cli_mode_pending.size(), v.pane_question.size(),        v.pane_question_answers.size(),
            v.pane_permission.size(),       v.pane_permission_options.size(), v.pane_compacting.size(),
            v.pane_busy.size(),             v.pane_cancel.size(),          v.pane_drafts.size(),
            v.pane_was_busy.size(),         v.pane_list_state.size(),      v.pane_list_fingerprint.size()};
}

struct SettingsCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and use
    // letters, digits and underscores, as gtest requires.
    std::string name;
    std::string settings;  // the settings file's contents
    // Runs once the window is open and gets the view read-only, so a case can look at the result
    // but cannot change it.
    std::function<void(const RootView&)> check;
};

// gtest finds this overload through the argument's type and prints the case's name in failure
// messages. Without it the struct would be dumped as raw bytes.
void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }

// Holds no state of its own; each case makes its own host in the test body, so settings written by
// one case do not reach another.
class SettingsToState : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsToState, FirstWindowAppliesTheSettings) {
    RootViewHost host;
    // Must come before open_first(), because the checks look at what building the view made of the
    // file.
    host.write_settings(GetParam().settings);
    auto view = host.open_first();
    GetParam().check(view.read());
}

// Each case writes just the keys it is about, so the remaining values come from the defaults. The
// lambda at the end hands the case's name to gtest as the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsToState,
    ::testing::Values(
        SettingsCase{"unknown_tab_dropped_and_active_tab_not_listed",
                     R"({"workspace_tabs": ["kanban", "bogus"], "workspace_tab": "todo"})",
                     [](const RootView& v) {
                         // "bogus" names no tab and is dropped, which leaves Kanban alone in the
                         // list.
                         EXPECT_EQ(v.workspace_tabs, std::vector<WorkspaceTab>{WorkspaceTab::Kanban});
                         EXPECT_EQ(v.workspace_tab, WorkspaceTab::Kanban);
                     }},
        SettingsCase{"empty_tab_list_kept_with_chosen_tab", R"({"workspace_tabs": [], "workspace_tab": "todo"})",
                     [](const RootView& v) {
                         EXPECT_TRUE(v.workspace_tabs.empty());
                         EXPECT_EQ(v.workspace_tab, WorkspaceTab::Todo);
                     }},
        SettingsCase{"unknown_active_tab_keeps_calendar", R"({"workspace_tab": "gantt"})",
                     [](const RootView& v) { EXPECT_EQ(v.workspace_tab, WorkspaceTab::Calendar); }},
        SettingsCase{"permission_accept_edits", R"({"permission_mode": "acceptEdits"})",
                     [](const RootView& v) {
                         // Index 0 means accept-edits and is also where an unknown name ends up.
                         // Names are matched with their case: "Plan" gives 0 in a case below,
                         // while "plan" gives 1.
                         EXPECT_EQ(v.permission_mode, 0);
                         // The mode is held twice, as the view's index and inside agent_control,
                         // and the two have to agree after loading.
                         EXPECT_EQ(v.agent_control->mode(), agent::ApprovalMode::AcceptEdits);
                     }},
        SettingsCase{"permission_empty", R"({"permission_mode": ""})",
                     [](const RootView& v) { EXPECT_EQ(v.permission_mode, 0); }},
        SettingsCase{"permission_unknown", R"({"permission_mode": "Plan"})",
                     [](const RootView& v) { EXPECT_EQ(v.permission_mode, 0); }},
        SettingsCase{"permission_plan_reaches_the_gate", R"({"permission_mode": "plan"})",
                     [](const RootView& v) {
                         // Checks both holders of the mode: an index of 1 without the matching
                         // mode in agent_control would show plan mode without applying it to the
                         // agent.
                         EXPECT_EQ(v.permission_mode, 1);
                         EXPECT_EQ(v.agent_control->mode(), agent::ApprovalMode::Plan);
                     }},
        SettingsCase{"permission_bypass", R"({"permission_mode": "bypassPermissions"})",
                     [](const RootView& v) {
                         EXPECT_EQ(v.permission_mode, 2);
                         EXPECT_EQ(v.agent_control->mode(), agent::ApprovalMode::Bypass);
                     }},
        SettingsCase{"font_below_range", R"({"font_size": 10.5})",
                     [](const RootView& v) { EXPECT_EQ(v.font_size, 15.0f); }},
        SettingsCase{"font_lowest", R"({"font_size": 11})", [](const RootView& v) { EXPECT_EQ(v.font_size, 11.0f); }},
        SettingsCase{"font_highest", R"({"font_size": 24})", [](const RootView& v) { EXPECT_EQ(v.font_size, 24.0f); }},
        SettingsCase{"font_above_range", R"({"font_size": 25})",
                     [](const RootView& v) { EXPECT_EQ(v.font_size, 15.0f); }},
        SettingsCase{"unknown_layout_keeps_the_saved_roots",
                     R"({"split_layout": "zigzag", "pane_roots": ["/tmp/a", "/tmp/b", "/tmp/c"]})",
                     [](const RootView& v) {
                         // "zigzag" is no known layout, so the layout stays Single.
                         EXPECT_EQ(v.split_layout, vantorel_core::SplitLayout::Single);
                         // An unknown layout does not trim the roots either. Three saved folders
                         // stay three, although Single shows one pane.
                         ASSERT_EQ(v.pane_roots.size(), 3u);
                         EXPECT_EQ(v.pane_roots[1], std::optional<std::string>("/tmp/b"));
                         EXPECT_EQ(v.pane_roots[2], std::optional<std::string>("/tmp/c"));
                         // The other per-pane lists follow the number of roots, here 3, and not
                         // the layout's pane count. An index that is valid for pane_roots must be
                         // valid in each of them.
                         for (std::size_t length : per_pane_lengths(v)) EXPECT_EQ(length, 3u);
                     }},
        SettingsCase{"known_layout_applies_roots_within_its_panes",
                     R"({"split_layout": "left_right", "pane_roots": [null, "/tmp/b", "/tmp/c"]})",
                     [](const RootView& v) {
                         // A known layout sets the pane count. Left-right has two panes, so the
                         // third saved root, "/tmp/c", is cut off.
                         ASSERT_EQ(v.pane_roots.size(), 2u);
                         EXPECT_EQ(v.pane_roots[1], std::optional<std::string>("/tmp/b"));
                         for (std::size_t length : per_pane_lengths(v)) EXPECT_EQ(length, 2u);
                         std::vector<std::string> names;
                         for (const auto& project : v.projects) names.push_back(project.name);
                         // The sidebar names a project after the last part of its folder's path.
                         // The null root of pane 0 stands for the working directory, which gives
                         // "project", and "/tmp/b" gives "b".
                         EXPECT_EQ(names, (std::vector<std::string>{"project", "b"}))
                             << "the root beyond the layout names no sidebar project";
                     }},
        SettingsCase{"bad_keybinds_skipped",
                     R"({"keybinds": [["palette", "cmd+k"], ["teleport", "cmd+t"], ["search", "cmd+shift"],
                                      ["left_panel", "alt+l"], ["palette", "cmd+j"]]})",
                     [](const RootView& v) {
                         // Two of the five entries' actions survive, and a bad entry does not
                         // discard the others: "teleport" is no action, and "cmd+shift" has
                         // modifiers but no key.
                         ASSERT_EQ(v.key_bindings.size(), 2u);
                         // Palette is listed twice and the later entry wins, so cmd+j replaces
                         // cmd+k.
                         EXPECT_EQ(v.key_bindings.at(vantorel_core::ShortcutAction::Palette).to_text(), "cmd+j");
                         EXPECT_EQ(v.key_bindings.at(vantorel_core::ShortcutAction::LeftPanel).to_text(), "alt+l");
                     }},
        SettingsCase{"navigation_workspace", R"({"active_shell": "workspace"})",
                     [](const RootView& v) { EXPECT_FALSE(v.show_workbench); }},
        SettingsCase{"navigation_unknown_keeps_workbench", R"({"active_shell": "Workspace"})",
                     [](const RootView& v) { EXPECT_TRUE(v.show_workbench); }},
        SettingsCase{"language_and_switches",
                     R"({"lang": "ko", "notifications": false, "sound": true, "remote_access": true,
                         "claude_enabled": false, "codex_enabled": false, "split_show_all": true,
                         "left_panel_open": false, "side_panel_open": false})",
                     [](const RootView& v) {
                         EXPECT_EQ(v.language, vantorel_core::Language::Korean);
                         EXPECT_FALSE(v.notifications);
                         EXPECT_TRUE(v.sound);
                         EXPECT_TRUE(v.remote_access);
                         EXPECT_FALSE(v.claude_enabled);
                         EXPECT_FALSE(v.codex_enabled);
                         EXPECT_TRUE(v.split_show_all);
                         EXPECT_FALSE(v.left_panel_open);
                         EXPECT_FALSE(v.side_panel_open);
                     }},
        SettingsCase{"roles_of_the_panes",
                     R"({"mode": "logic", "split_layout": "quad", "pane_model_mode": ["architect", "flow", "bogus"]})",
                     [](const RootView& v) {
                         // Quad has four panes but three roles are saved. "architect" and "flow"
                         // are taken as they are, the unknown "bogus" becomes Flow, and the fourth
                         // pane, which has no entry, gets the saved window mode, Logic.
                         EXPECT_EQ(v.pane_model_mode, (std::vector<AgentRole>{AgentRole::Architect, AgentRole::Flow,
                                                                               AgentRole::Flow, AgentRole::Logic}));
                         // Pane 0 is active, so its Architect replaces the saved "logic". The
                         // missing fourth role has to be filled from the saved mode and not from
                         // this final one, or it would come out as Architect.
                         EXPECT_EQ(v.mode, AgentRole::Architect) << "the active pane's saved role wins";
                     }},
        SettingsCase{"command_line_sessions_cut_to_the_panes",
                     R"({"pane_cli_session": ["claude:a", "codex:b"], "archived_cli_sessions": ["x", "x", "y"]})",
                     [](const RootView& v) {
                         // No layout is given, so there is one pane, and the second saved session,
                         // "codex:b", is cut.
                         EXPECT_EQ(v.pane_cli_session, std::vector<std::optional<std::string>>{"claude:a"});
                         // The archive is a set and does not depend on the panes: the doubled "x"
                         // collapses to one entry and nothing is cut.
                         EXPECT_EQ(v.archived_cli_sessions, (std::set<std::string>{"x", "y"}));
                         // A saved session does not choose the agent. With no pane_mode in the
                         // file, the pane runs the built-in one even though its session starts
                         // with "claude:".
                         EXPECT_EQ(v.pane_agent, std::vector<PaneAgent>{PaneAgent::Builtin});
                     }},
        SettingsCase{"onboarding_already_shown", R"({"onboarding_shown": true, "pane_nav_hint_shown": true})",
                     [](const RootView& v) {
                         // The saved flag is what keeps onboarding closed; the case without
                         // settings below finds it open.
                         EXPECT_FALSE(v.onboarding_open);
                         EXPECT_TRUE(v.onboarding_shown);
                         EXPECT_TRUE(v.pane_nav_hint_shown);
                     }},
        SettingsCase{"no_settings_file_gives_defaults", "",
                     [](const RootView& v) {
                         EXPECT_TRUE(v.onboarding_open);
                         // 15 is the default size and also the answer to a size out of range. The
                         // accepted range is 11 to 24 with both ends included, and 10.5 or 25
                         // gives 15 instead of the nearest end.
                         EXPECT_EQ(v.font_size, 15.0f);
                         // A missing tab list gives the four default tabs, unlike a saved empty
                         // list, which stays empty.
                         EXPECT_EQ(v.workspace_tabs.size(), 4u);
                         EXPECT_EQ(v.workspace_tab, WorkspaceTab::Calendar);
                         EXPECT_TRUE(v.key_bindings.empty());
                     }}),
    [](const auto& info) { return info.param.name; });

TEST(RootViewNew, ProjectRootIsTheWorkingDirectoryWithItsChangesAndServices) {
    RootViewHost host;
    // The change has to exist before the window opens, because the file tree and the change list
    // are checked as the new view holds them.
    host.make_git_change("notes.txt");
    host.write_settings(R"({"usage_analytics": false})");
    auto view = host.open_first();
    const RootView& v = view.read();

    // The root is stored with symbolic links resolved, so the host's path goes through canonical()
    // before the comparison. A temporary folder reached through a link would otherwise differ in
    // spelling alone.
    EXPECT_EQ(std::filesystem::path(v.project_root), std::filesystem::canonical(host.project()));
    // With no saved roots, pane 0 gets the project root as an explicit folder and is not left
    // empty.
    EXPECT_EQ(v.pane_roots[0], std::optional<std::string>(v.project_root));
    ASSERT_EQ(v.review_files.size(), 1u);
    EXPECT_EQ(v.review_files[0].path, "notes.txt");
    // The tree is searched for the one name because this test does not fix which other entries the
    // project folder holds.
    bool scanned = false;
    for (const auto& entry : v.file_tree.entries) scanned |= entry.path == "notes.txt";
    EXPECT_TRUE(scanned);
    ASSERT_EQ(v.projects.size(), 1u);
    EXPECT_EQ(v.projects[0].name, "project");

    // The host records what the view asks of its services. Opening one first window passes the
    // analytics setting on once and starts one gateway health check, one update check and one
    // version check.
    EXPECT_EQ(host.calls().analytics, std::vector<bool>{false});
    EXPECT_EQ(host.calls().health_gateways, std::vector<std::string>{"http://127.0.0.1:9/v1"});
    EXPECT_EQ(host.calls().update_checks, 1);
    EXPECT_EQ(host.calls().version_checks, 1);
    EXPECT_NE(v.health, nullptr);
    EXPECT_FALSE(v.is_secondary);
    // A first window has no id. Secondary windows get one, and their layout is stored under it.
    EXPECT_FALSE(v.window_id);
    // The mark starts 3600 seconds before the current time, so the time measured from it is
    // already an hour when the window opens. The fake clock makes an exact comparison possible.
    EXPECT_EQ(v.refresh_mark, host.backend().fake_clock().now() - std::chrono::seconds(3600));
}

TEST(RootViewNew, ActivePanesSavedFolderBecomesTheProjectRoot) {
    RootViewHost host;
    // This file lies in the working directory, so it would turn up in the tree or the change list
    // if the view scanned the wrong folder.
    host.make_git_change("cwd-only.txt");
    const std::filesystem::path other = host.root() / "other";
    write_file(other / "lib.cpp", "int x;\n");
    // The path is pasted into the JSON text as it is, so it must contain no quotes or backslashes.
    // Pane 0 is the active pane, and its folder is the one that counts here.
    host.write_settings(R"({"split_layout": "left_right", "pane_roots": [")" + other.string() + R"(", null]})");
    auto view = host.open_first();
    const RootView& v = view.read();
    EXPECT_EQ(v.project_root, other.string());
    // Exactly one entry shows that the scan used the saved folder: cwd-only.txt is not in it.
    ASSERT_EQ(v.file_tree.entries.size(), 1u);
    EXPECT_EQ(v.file_tree.entries[0].path, "lib.cpp");
    EXPECT_TRUE(v.review_files.empty()) << "the change list is the folder's, which is no repository";
}

TEST(RootViewNew, CodexModelsComeFromTheAgentsCacheUnderHome) {
    // The list used when no cache can be read. It ends in "default", as does a list taken from the
    // cache.
    const std::vector<std::string> fallback = {"gpt-5.5", "gpt-5.4", "gpt-5.4-mini", "default"};
    {
        RootViewHost host;
        // Declared after the host, so it is destroyed first, and the host is set up and torn down
        // outside its scope.
        testing_support::ScopedEnv no_home("HOME", nullptr);
        EXPECT_EQ(host.open_first().read().codex_models, fallback);
    }
    {
        RootViewHost host;
        // The file order differs from the expected order on purpose of the check: entries are
        // sorted by rising priority, so a-model (1) comes before b-model (2). "hidden" has the
        // lowest number, 0, but its visibility leaves it out, and "default" is added at the end.
        write_file(host.home() / ".codex" / "models_cache.json",
                   R"({"models": [{"slug": "b-model", "visibility": "list", "priority": 2},
                                  {"slug": "hidden", "visibility": "hide", "priority": 0},
                                  {"slug": "a-model", "visibility": "list", "priority": 1}]})");
        EXPECT_EQ(host.open_first().read().codex_models,
                  (std::vector<std::string>{"a-model", "b-model", "default"}));
    }
    {
        RootViewHost host;
        // A cache that does not parse is treated like a missing one: the window still opens, with
        // the fallback list.
        write_file(host.home() / ".codex" / "models_cache.json", "{not json");
        EXPECT_EQ(host.open_first().read().codex_models, fallback);
    }
}

TEST(RootViewNew, PreviousRunsPanesComeBackAndTheFilesStay) {
    RootViewHost host;
    const std::vector<std::vector<ChatMessage>> panes = {
        {user("first"), assistant("answer")}, {user("second")}, {user("third")}};
    // Both files of a previous run are present here. The panes file holds the three lists, and the
    // messages file repeats the first one.
    ASSERT_TRUE(vantorel_core::write_panes_file(vantorel_core::legacy_sessions_path(), panes).ok());
    ASSERT_TRUE(vantorel_core::write_messages_file(vantorel_core::legacy_session_path(), panes[0]).ok());

    auto view = host.open_first();
    const RootView& v = view.read();
    EXPECT_EQ(v.pane_messages, panes) << "three saved lists in a one-pane window are all kept";
    // messages is the active pane's conversation, here that of pane 0.
    EXPECT_EQ(v.messages, panes[0]);
    // The other per-pane lists have one entry while pane_messages has three. Code that walks
    // pane_messages must not use its index in the other lists without a bounds check.
    for (std::size_t length : per_pane_lengths(v)) EXPECT_EQ(length, 1u);

    // Opening a window reads the files but does not use them up, so a later start finds the same
    // conversations again.
    EXPECT_TRUE(std::filesystem::exists(vantorel_core::legacy_sessions_path()));
    EXPECT_TRUE(std::filesystem::exists(vantorel_core::legacy_session_path()));
    auto second = host.open_new_window(std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(vantorel_core::legacy_sessions_path()))
        << "a secondary window leaves the first window's files alone";
    // A second first window on the same files gets the same three lists, so nothing above has
    // rewritten or shortened them.
    EXPECT_EQ(host.open_first().read().pane_messages, panes);
}

TEST(RootViewNew, MessagesFileIsTheFallbackForAMissingPanesFile) {
    RootViewHost host;
    const std::vector<ChatMessage> saved = {user("only"), assistant("reply")};
    // Just the single-conversation file is written. Its list becomes the one entry of
    // pane_messages and also the active conversation.
    ASSERT_TRUE(vantorel_core::write_messages_file(vantorel_core::legacy_session_path(), saved).ok());
    auto view = host.open_first();
    EXPECT_EQ(view.read().pane_messages, std::vector<std::vector<ChatMessage>>{saved});
    EXPECT_EQ(view.read().messages, saved);
}

TEST(RootViewNew, SidebarListsTheStoredSessionsOfThePaneFolders) {
    RootViewHost host;
    // The order of the saves matters: gamma is stored after alpha, so it must be listed before it.
    // "elsewhere" matches no pane's folder name, which keeps beta out of the sidebar.
    ASSERT_TRUE(vantorel_core::save_session("project", "alpha", {user("a")}).ok());
    ASSERT_TRUE(vantorel_core::save_session("elsewhere", "beta", {user("b")}).ok());
    ASSERT_TRUE(vantorel_core::save_session("project", "gamma", {user("c")}).ok());
    auto view = host.open_first();
    const RootView& v = view.read();
    ASSERT_EQ(v.projects.size(), 1u) << "only projects named after a pane folder stay";
    EXPECT_EQ(v.projects[0].name, "project");
    EXPECT_EQ(v.projects[0].sessions, (std::vector<std::string>{"gamma", "alpha"})) << "the newest first";
}

TEST(RootViewNew, SignedInUnlessAnAccountServiceHasNoStoredAccount) {
    struct Case {
        std::string base_url;
        bool stored;
        bool signed_in;
    };
    // With a service address set, the stored account alone decides: the last two cases share the
    // address and differ in the stored flag, and signed_in follows that flag.
    for (const Case& c : {Case{"", false, true}, Case{"https://accounts.example", false, false},
                          Case{"https://accounts.example", true, true}}) {
        RootViewHost host;
        host.use_account_service(c.base_url);
        // The flag is copied into the callback, so the stored function holds no reference to the
        // loop's case.
        host.services().has_stored_account = [stored = c.stored](const account_client::AccountClient&) {
            return stored;
        };
        // The service function is replaced first, then installed, and then the window opens,
        // because signed_in is checked as the new view sets it.
        host.install();
        EXPECT_EQ(host.open_first().read().signed_in, c.signed_in) << "base '" << c.base_url << "'";
    }
}

TEST(RootViewNew, WorkspaceStoreAndItsTimeAreLoaded) {
    {
        RootViewHost host;
        auto view = host.open_first();
        // Without a workspace file the view starts with an empty store, and the missing time tells
        // this apart from a file that was loaded.
        EXPECT_EQ(view.read().workspace_saved, vantorel_core::WorkspaceStore{});
        EXPECT_FALSE(view.read().workspace_mtime);
    }
    {
        RootViewHost host;
        vantorel_core::WorkspaceStore stored;
        vantorel_core::TodoItem todo;
        todo.text = "ship it";
        stored.todos.push_back(todo);
        // Written before the window opens, so that the view loads it and takes the file's time.
        ASSERT_TRUE(vantorel_core::save_workspace_store(vantorel_core::workspace_json_path(), stored).ok());
        auto view = host.open_first();
        const RootView& v = view.read();
        ASSERT_EQ(v.workspace_saved.todos.size(), 1u);
        EXPECT_EQ(v.workspace_saved.todos[0].text, "ship it");
        // The store behind workspace is guarded by its own mutex and must be read under the lock.
        // The lock is held to the end of this block.
        std::lock_guard lock(v.workspace->mutex);
        // The shared store and the view's saved copy start out equal after loading, so a later
        // difference between them is a change made since then.
        EXPECT_EQ(v.workspace->store, v.workspace_saved);
        EXPECT_TRUE(v.workspace_mtime);
    }
}

TEST(RootViewNewForWindow, RegistersAnIdAndWritesItsLayout) {
    RootViewHost host;
    const std::string folder = (host.root() / "other").string();
    std::filesystem::create_directories(folder);
    write_file(std::filesystem::path(folder) / "main.rs", "fn main() {}\n");
    // These settings and the old conversation below belong to the first window. The session, the
    // open onboarding and the messages must not carry over into a new window; the quad layout
    // shows up in list lengths alone.
    host.write_settings(R"({"split_layout": "quad", "pane_cli_session": ["claude:x"], "onboarding_shown": false})");
    ASSERT_TRUE(vantorel_core::write_panes_file(vantorel_core::legacy_sessions_path(), {{user("old")}}).ok());

    auto view = host.open_new_window(folder);
    const RootView& v = view.read();
    // An assertion, because the id is dereferenced from here on.
    ASSERT_TRUE(v.window_id);
    EXPECT_TRUE(vantorel_core::is_window_id(*v.window_id)) << *v.window_id;
    EXPECT_EQ(vantorel_core::load_window_index(), std::vector<std::string>{*v.window_id});
    EXPECT_TRUE(v.is_secondary);
    // The settings say onboarding was not shown, which would open it in a first window, yet this
    // secondary window keeps it closed.
    EXPECT_FALSE(v.onboarding_open);
    // One root, although the settings ask for quad. Together with the four entries in pane_agent
    // below, this means the per-pane lists may be longer than pane_roots.
    EXPECT_EQ(v.pane_roots, std::vector<std::optional<std::string>>{folder});
    EXPECT_EQ(v.project_root, folder);
    EXPECT_EQ(v.active_pane, 0u);
    EXPECT_TRUE(v.messages.empty());
    for (const auto& list : v.pane_messages) EXPECT_TRUE(list.empty());
    for (const auto& session : v.pane_cli_session) EXPECT_FALSE(session);
    EXPECT_EQ(v.pane_agent.size(), 4u) << "the lists keep the quad layout's entries";
    ASSERT_EQ(v.file_tree.entries.size(), 1u);
    EXPECT_EQ(v.file_tree.entries[0].path, "main.rs");

    // The test has not asked for a save: creating the window already wrote its record, so it could
    // be restored from here.
    auto saved = vantorel_core::load_window_state(*v.window_id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->split_layout, "single");
    EXPECT_EQ(saved->pane_roots, v.pane_roots);
    // "vantorel" is the stored name of the built-in agent. There is one for each of the four
    // pane_agent entries, not one for each root.
    EXPECT_EQ(saved->pane_mode, std::vector<std::string>(4, "vantorel"));

    // A missing folder is allowed. The second window gets its own id and joins the first in the
    // index instead of replacing it.
    auto second = host.open_new_window(std::nullopt);
    EXPECT_NE(second.read().window_id, v.window_id);
    EXPECT_EQ(vantorel_core::load_window_index().size(), 2u);
}

TEST(RootViewNewForWindow, BlankFolderGivesTheWorkingDirectory) {
    RootViewHost host;
    // A folder made of spaces, tabs and line breaks counts as no folder, so the view uses the
    // working directory and does not try to open a path of blanks.
    auto view = host.open_new_window(std::string(" \t\n"));
    EXPECT_EQ(std::filesystem::path(view.read().project_root), std::filesystem::canonical(host.project()));
    EXPECT_EQ(view.read().pane_roots.size(), 1u);
}

// A record that does not fit its own layout: left-right has two panes, but three sessions are
// stored and the active pane is 5. The window mode "logic" also disagrees with both pane roles, so
// the tests can tell which value wins.
vantorel_core::WindowState two_pane_state() {
    vantorel_core::WindowState state;
    state.split_layout = "left_right";
    state.pane_roots = {std::nullopt, std::string("/tmp/second")};
    state.split_show_all = true;
    state.left_panel_open = false;
    state.side_panel_open = true;
    state.pane_cli_session = {std::nullopt, std::string("codex:t1"), std::string("claude:extra")};
    state.pane_model_mode = {"flow", "architect"};
    state.workspace_tab = "kanban";
    state.mode = "logic";
    state.active_pane = 5;
    state.panes_messages = {{user("zero")}, {user("one"), assistant("reply")}};
    return state;
}

TEST(RestoreWindowView, RebuildsTheSavedLayout) {
    RootViewHost host;
    auto view = host.open_restored("w1-2-3", two_pane_state());
    const RootView& v = view.read();
    EXPECT_TRUE(v.is_secondary);
    EXPECT_FALSE(v.onboarding_open);
    EXPECT_EQ(v.window_id, std::optional<std::string>("w1-2-3"));
    EXPECT_EQ(v.split_layout, vantorel_core::SplitLayout::LeftRight);
    EXPECT_EQ(v.active_pane, 1u) << "a saved active pane 5 of 2 panes is the last pane";
    // The active pane is settled first, because the messages, the mode and the project root are
    // taken from it. Saved pane 5 becomes pane 1, whose conversation this is.
    EXPECT_EQ(v.messages, (std::vector<ChatMessage>{user("one"), assistant("reply")}));
    // "claude:extra" would belong to a third pane and is cut.
    EXPECT_EQ(v.pane_cli_session,
              (std::vector<std::optional<std::string>>{std::nullopt, std::string("codex:t1")}));
    // Pane 1's saved role, which wins over the record's "logic".
    EXPECT_EQ(v.mode, AgentRole::Architect);
    EXPECT_EQ(v.workspace_tab, WorkspaceTab::Kanban);
    EXPECT_TRUE(v.split_show_all);
    EXPECT_FALSE(v.left_panel_open);
    // The folder of pane 1; the empty root of pane 0 has no say here.
    EXPECT_EQ(v.project_root, "/tmp/second");
}

TEST(RestoreWindowView, UnknownNamesKeepTheCurrentValues) {
    RootViewHost host;
    // Gives the view a tab other than the default Calendar, so that keeping the current tab can be
    // told from resetting it.
    host.write_settings(R"({"workspace_tab": "todo"})");
    vantorel_core::WindowState state = two_pane_state();
    state.workspace_tab = "gantt";
    state.split_layout = "zigzag";
    state.active_pane = 0;
    // Without pane roles the record still restores; the loops over the panes must cope with a role
    // list shorter than the pane count.
    state.pane_model_mode.clear();
    auto view = host.open_restored("w1-2-4", state);
    const RootView& v = view.read();
    EXPECT_EQ(v.workspace_tab, WorkspaceTab::Todo);
    EXPECT_EQ(v.split_layout, vantorel_core::SplitLayout::Single);
    EXPECT_EQ(v.messages, std::vector<ChatMessage>{user("zero")});
}

TEST(RestoreWindowView, RecordWithoutPanesStillHasOnePane) {
    RootViewHost host;
    vantorel_core::WindowState state;
    // Pane 3 of a record without any roots. The view makes one pane, and the active index drops to
    // 0 so that it stays valid.
    state.active_pane = 3;
    auto view = host.open_restored("w1-2-5", state);
    EXPECT_EQ(view.read().pane_roots.size(), 1u);
    EXPECT_EQ(view.read().active_pane, 0u);
    EXPECT_TRUE(view.read().messages.empty());
}

// A pane whose command-line agent cannot start at launch runs the built-in agent meanwhile, but the
// settings keep the agent and session the user chose: once the program is there again, the next start
// opens the pane with it. The user's own switch is what changes the stored agent.
TEST(RootViewCreate, APaneWhoseAgentCannotStartKeepsItsStoredAgentAndSession) {
    RootViewHost host;
    vantorel::engine::testing::FakeAgents agents;
    // Both programs are made available first, so that hiding them below is the one reason they
    // cannot start.
    agents.write_scenario("claude", nlohmann::json::object());
    agents.write_scenario("codex", nlohmann::json::object());
    const std::string folder = host.project().string();
    host.write_settings(R"({"split_layout": "left_right", "pane_roots": [")" + folder + R"(", ")" + folder +
                        R"("], "pane_mode": ["claude", "codex"], "pane_cli_session": ["claude:abc", "codex:xyz"],
                        "onboarding_shown": true})");
    const std::vector<std::string> chosen_agents = {"claude", "codex"};
    const std::vector<std::optional<std::string>> chosen_sessions = {"claude:abc", "codex:xyz"};
    {
        // Each program is hidden for as long as its object lives, which is this block. The window
        // has to open inside it to see the agents missing.
        vantorel::engine::testing::HiddenAgent hidden_claude("claude");
        vantorel::engine::testing::HiddenAgent hidden_codex("codex");
        auto view = host.open_first();
        view.update([](RootView& v, auto&) {
            EXPECT_EQ(v.pane_agent, (std::vector<PaneAgent>{PaneAgent::Builtin, PaneAgent::Builtin}));
            EXPECT_NE(v.cli_install_prompt, vantorel::shell::kNoCliAgent) << "the install is offered";
            // The step the test turns on: the save happens while both panes run the built-in
            // agent. Writing pane_agent out as it stands would store "vantorel" twice and lose the
            // user's choice.
            v.save_ui_settings();
        });
        const vantorel_core::Settings saved = vantorel_core::settings_load(host.settings_file());
        EXPECT_EQ(saved.pane_mode, chosen_agents);
        EXPECT_EQ(saved.pane_cli_session, chosen_sessions);
        // Lets go of the first run's view before the programs come back, so the next window is a
        // fresh start from the settings file.
        host.release_views();
    }
    auto view = host.open_first();
    view.update([](RootView& v, auto&) {
        EXPECT_EQ(v.pane_agent, (std::vector<PaneAgent>{PaneAgent::Claude, PaneAgent::Codex}));
        // A failed assertion here leaves the lambda, not the whole test, but it does protect the
        // dereference on the next line.
        ASSERT_TRUE(v.pane_cli.at(0));
        // A stored session is the agent's name, a colon and the id to resume, so "claude:abc"
        // resumes "abc".
        EXPECT_EQ(v.pane_cli[0]->resume_id(), "abc");
        // The user's own switch is stored.
        vantorel::engine::switch_pane_agent(v, 1, PaneAgent::Builtin);
        v.save_ui_settings();
    });
    // Pane 1 was switched by the user, so its stored agent changes from "codex" to "vantorel",
    // while the untouched pane 0 keeps "claude".
    EXPECT_EQ(vantorel_core::settings_load(host.settings_file()).pane_mode,
              (std::vector<std::string>{"claude", "vantorel"}));
}

}  // namespace
