// The workspace view: the empty state, the body chosen by the active tab, the tab strip and its arrows with
// what they save and send, the rulebook bar, and the input's focus border and text-input element.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "account/feature_telemetry.hpp"
#include "planner/workspace_view.hpp"
#include "planner_test_support.hpp"
#include "root_view_host.hpp"
#include "shell/state_writer.hpp"
#include "style/theme_color.hpp"
#include "testing/reference_picture.hpp"
#include "testing/temp_dir.hpp"
#include "usage_event_recorder.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "widget_test_support.hpp"

namespace vantorel::testing {
namespace {

namespace ui = platform::ui;
using frame::theme_color;
using vantorel_core::Json;
using vantorel_core::WorkspaceTab;

// Draws the workspace view alone in a test window and checks what a user would see and cause
// there. Each test first sets fields of the RootView through change(), which lets the window
// settle, and then finds, clicks or reads elements by their id. Results are read from four places:
// the drawn elements, the view's fields, the usage events held by the recorder, and files in the
// host's project or its settings file. Saves may finish after a click returns, so the settings are
// read only through saved_settings(), which waits for them.
constexpr WorkspaceTab kTodo = WorkspaceTab::Todo;
constexpr WorkspaceTab kKanban = WorkspaceTab::Kanban;
constexpr WorkspaceTab kCalendar = WorkspaceTab::Calendar;
constexpr WorkspaceTab kDashboard = WorkspaceTab::Dashboard;

// Depth-first: a node is tested before its children, so the first match from the top wins, and
// null means the id is nowhere in the tree. The pointer leads into the tree it was given and must
// not outlive it.
const ui::ElementNode* node_with_id(const ui::ElementNode& node, const ui::ElementId& id) {
    if (node.id && *node.id == id) return &node;
    for (const auto& child : node.children) {
        if (const ui::ElementNode* found = node_with_id(*child, id)) return found;
    }
    return nullptr;
}

// Googletest builds a new fixture for each test, so edits to the view do not carry over. The order
// of the members matters: `shown` is made by `host`, and the recorder already exists when the
// first frame is drawn.
class WorkspaceViewTest : public ::testing::Test {
  protected:
    RootViewHost host;
    UsageEventRecorder recorder;
    // Only the workspace view is rendered as the window's content, not the whole shell. Fixed
    // pointer positions in the tests, such as {890, 300}, must lie within this 900 by 480 size.
    RootViewHost::Shown shown = host.show_first(
        [](shell::RootView& view, ui::Context<shell::RootView>& cx, ui::Window& window) {
            return planner::render_workspace_view(view, window, cx);
        },
        {900, 480});

    ui::TestWindow& window() { return *shown.window; }
    const shell::RootView& view() { return shown.view.read(); }
    // The edit is followed by a run until idle, so a lookup right after change() sees elements
    // built from the edited fields. The helper is called by its full name because this member
    // hides it.
    void change(const std::function<void(shell::RootView&)>& edit) {
        vantorel::testing::change(shown.view, edit);
        window().run_until_idle();
    }
    // Uses the language the view has now, so the expected texts are not tied to one translation.
    std::string text_of(std::string_view key) {
        return std::string(vantorel_core::i18n_lookup(view().language, key));
    }
    // One pane, made active, with the host's project as its folder. The rulebook bar is drawn only
    // for an active pane that has a folder.
    void open_project() {
        change([&](shell::RootView& v) {
            v.pane_roots = {host.project().string()};
            v.active_pane = 0;
        });
    }
    // The settings file as the last save left it.
    Json saved_settings() {
        // Reading before the pending saves are through could give the state before the click. A
        // timeout is reported as a failure but does not stop the test here.
        EXPECT_TRUE(shell::wait_for_pending_saves(std::chrono::seconds(20)));
        // With exceptions turned off, text that is not whole JSON parses to a discarded value
        // instead of throwing.
        return Json::parse(testing_support::read_file(host.settings_file()), nullptr, false);
    }
    // One text per listed tab, in list order, since a tab's element id holds its position. The
    // text includes that of nested elements, so the active tab's label ends with its arrows.
    std::vector<std::string> tab_labels() {
        std::vector<std::string> out;
        for (std::size_t p = 0; p < view().workspace_tabs.size(); ++p) {
            out.push_back(window().element({ui::ElementId("ws-tab", p)}).text);
        }
        return out;
    }
    // Whether the input box holds the window's text-input element in this frame.
    bool input_takes_text() {
        // Builds the view a second time to reach its node tree, where the kind and position of a
        // child can be read. `box` points into `built`, so the answer is worked out before the
        // lambda returns.
        return shown.view.update([&](shell::RootView& v, ui::Context<shell::RootView>& cx) {
            ui::Div built = planner::render_workspace_view(v, window().window(), cx);
            const ui::ElementNode* box = node_with_id(built.node(), ui::ElementId("ws-input"));
            // A missing box would otherwise look the same as a box without text input, and tests
            // expecting false would pass for the wrong reason.
            EXPECT_NE(box, nullptr);
            if (!box || box->children.empty()) return false;
            const ui::ElementNode& first = *box->children.front();
            // The text-input element is recognised by its shape: an absolutely positioned canvas
            // that comes first in the box. Placing another child before it makes this answer
            // false.
            return first.kind == ui::ElementNode::Kind::Canvas && first.style.position == platform::layout::Position::Absolute;
        });
    }
};

TEST_F(WorkspaceViewTest, WithoutTabsOnlyTheEmptyStateShowsAndItsButtonOpensGeneralSettings) {
    // With a usable folder in place, the missing rulebook bar below can only come from the empty
    // tab list.
    open_project();
    change([](shell::RootView& v) {
        v.workspace_tabs.clear();
        v.settings_open = false;
        // Starts on another settings tab, so the 0 expected after the click has to be set by the
        // button.
        v.settings_tab = 2;
    });
    auto& w = window();
    EXPECT_EQ(w.find_text(text_of("workspace.no_tabs")).size(), 1u);
    EXPECT_TRUE(w.find({ui::ElementId("ws-tab", 0)}).empty());
    EXPECT_TRUE(w.find({ui::ElementId("ws-input")}).empty());
    EXPECT_TRUE(w.find({ui::ElementId("ws-rulebook-action")}).empty());
    EXPECT_TRUE(w.find({ui::ElementId("ws-view-add")}).empty());
    w.click({ui::ElementId("ws-open-settings")});
    EXPECT_TRUE(view().settings_open);
    EXPECT_EQ(view().settings_tab, 0);
}

TEST_F(WorkspaceViewTest, TheActiveKindsBodyShowsEvenWhenTheKindIsNotListed) {
    struct Case {
        WorkspaceTab active;
        ui::ElementId marker;  // an element only that body draws
    };
    // Each marker belongs to one body only, so finding it tells which of the four was drawn.
    const std::vector<Case> cases = {
        {kCalendar, ui::ElementId("day-summary-btn")},
        {kKanban, ui::ElementId("kb-col", 0)},
        {kTodo, ui::ElementId("todo-hide-done")},
        {kDashboard, ui::ElementId("dash-init")},
    };
    open_project();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(vantorel_core::workspace_tab_name(c.active)));
        change([&](shell::RootView& v) {
            v.workspace_tabs = {c.active == kTodo ? kKanban : kTodo};
            v.workspace_tab = c.active;
        });
        EXPECT_EQ(window().find({c.marker}).size(), 1u);
        EXPECT_TRUE(window().find({ui::ElementId("ws-tab-l", 0)}).empty()) << "the only tab listed is not active";
    }
}

TEST_F(WorkspaceViewTest, ArrowsMoveTheActiveTabWithinTheListAndSaveEveryTime) {
    struct Case {
        std::string name;
        std::vector<WorkspaceTab> before;
        WorkspaceTab active;
        const char* arrow;
        std::vector<WorkspaceTab> after;
    };
    const std::vector<Case> cases = {
        {"right from the front", {kCalendar, kTodo, kKanban, kDashboard}, kCalendar, "ws-tab-r",
         {kTodo, kCalendar, kKanban, kDashboard}},
        {"left in the middle", {kCalendar, kTodo, kKanban, kDashboard}, kKanban, "ws-tab-l",
         {kCalendar, kKanban, kTodo, kDashboard}},
        {"left at the front", {kCalendar, kTodo, kKanban, kDashboard}, kCalendar, "ws-tab-l",
         {kCalendar, kTodo, kKanban, kDashboard}},
        {"right at the end", {kCalendar, kTodo, kKanban, kDashboard}, kDashboard, "ws-tab-r",
         {kCalendar, kTodo, kKanban, kDashboard}},
        {"one tab, left", {kTodo}, kTodo, "ws-tab-l", {kTodo}},
        {"one tab, right", {kTodo}, kTodo, "ws-tab-r", {kTodo}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        change([&](shell::RootView& v) {
            v.workspace_tabs = c.before;
            v.workspace_tab = c.active;
        });
        // Whatever file is found later was written by this click. The two one-tab cases save the
        // same contents, so a file left by the first would hide a missing save in the second.
        std::filesystem::remove(host.settings_file());
        const auto before = recorder.events().size();
        // The arrows' ids carry the position of their tab before the move, for example 2 for
        // Kanban in the second case. The active tab is in the list in each case, so the search
        // finds it.
        const std::size_t position = static_cast<std::size_t>(
            std::find(c.before.begin(), c.before.end(), c.active) - c.before.begin());
        window().click({ui::ElementId(c.arrow, position)});
        EXPECT_EQ(view().workspace_tabs, c.after);
        EXPECT_EQ(view().workspace_tab, c.active) << "the moved tab stays active";
        EXPECT_EQ(recorder.events().size(), before) << "arrows send no usage event";
        const Json saved = saved_settings();
        std::vector<std::string> names;
        // The file holds the tabs by name, not by number, so the expected list is turned into
        // names first.
        for (WorkspaceTab t : c.after) names.emplace_back(vantorel_core::workspace_tab_name(t));
        EXPECT_EQ(saved.value("workspace_tabs", Json()), Json(names));
        EXPECT_EQ(saved.value("workspace_tab", std::string()), vantorel_core::workspace_tab_name(c.active));
        // The active tab and its arrows carry its new position; no other tab has arrows. The pointer leaves the
        // strip first, so no tab shows its hover wash.
        window().mouse_move({890, 300});
        // The position after the move: Calendar, sent right from the front, is now at 1, and the
        // arrows must have gone there with it.
        const std::size_t now_at = static_cast<std::size_t>(
            std::find(c.after.begin(), c.after.end(), c.active) - c.after.begin());
        for (std::size_t p = 0; p < c.after.size(); ++p) {
            const bool active = p == now_at;
            EXPECT_EQ(window().find({ui::ElementId("ws-tab-l", p)}).size(), active ? 1u : 0u) << p;
            EXPECT_EQ(window().find({ui::ElementId("ws-tab-r", p)}).size(), active ? 1u : 0u) << p;
            const ui::ElementInfo tab = window().element({ui::ElementId("ws-tab", p)});
            EXPECT_TRUE(same_color(tab.text_color, theme_color(active ? 6 : 8))) << p;
            EXPECT_EQ(tab.background.has_value(), active) << p;
        }
    }
}

TEST_F(WorkspaceViewTest, StripShowsTheListedKindsInOrder) {
    change([](shell::RootView& v) {
        v.workspace_tabs = {kCalendar, kTodo, kKanban, kDashboard};
        v.workspace_tab = kKanban;
    });
    // Kanban is active, so its text alone carries the two arrows, which are drawn inside the tab.
    const std::vector<std::string> expected = {text_of("workspace.calendar"), text_of("workspace.todo"),
                                               text_of("workspace.kanban") + "◀▶", text_of("workspace.dashboard")};
    EXPECT_EQ(tab_labels(), expected);
}

TEST_F(WorkspaceViewTest, ATabClickOpensItSavesAndSendsItsNameOnlyWithAnalyticsOn) {
    change([](shell::RootView& v) {
        v.workspace_tabs = {kCalendar, kTodo, kKanban, kDashboard};
        v.workspace_tab = kCalendar;
    });
    // Position 2 in the list set above is Kanban.
    window().click({ui::ElementId("ws-tab", 2)});
    EXPECT_EQ(view().workspace_tab, kKanban);
    EXPECT_EQ(saved_settings().value("workspace_tab", std::string()), "kanban");
    // Comparing the whole list also shows that setting up the tabs through change() sent nothing.
    EXPECT_EQ(recorder.events(), (std::vector<UsageEvent>{{"workspace.tab.open", Json{{"tab", "kanban"}}}}));

    // The switch is not a field of the view, so a new fixture would not be a reason for it to
    // change back. It is turned on again right after the click, before anything is checked.
    account::set_usage_analytics(false);
    window().click({ui::ElementId("ws-tab", 1)});
    account::set_usage_analytics(true);
    EXPECT_EQ(view().workspace_tab, kTodo);
    EXPECT_EQ(saved_settings().value("workspace_tab", std::string()), "todo");
    EXPECT_EQ(recorder.events().size(), 1u) << "no event while usage analytics is off";
}

TEST_F(WorkspaceViewTest, RulebookBarCreatesTheTabsFileThenOpensIt) {
    open_project();
    for (WorkspaceTab kind : {kTodo, kKanban, kCalendar, kDashboard}) {
        const std::string name(vantorel_core::workspace_tab_name(kind));
        SCOPED_TRACE(name);
        change([&](shell::RootView& v) {
            v.workspace_tabs = {kTodo, kKanban, kCalendar, kDashboard};
            v.workspace_tab = kind;
        });
        auto& w = window();
        // For Kanban this is ".vantorel/kanban.md" below the project folder. Each kind has a file
        // of its own, so the files made in earlier rounds do not turn this round's button into
        // "edit".
        const std::filesystem::path file = host.project() / ".vantorel" / (name + ".md");
        EXPECT_EQ(w.find_text(".vantorel/" + name + ".md").size(), 1u);
        EXPECT_EQ(w.element({ui::ElementId("ws-rulebook-action")}).text, text_of("ws.rulebook.create"));
        w.click({ui::ElementId("ws-rulebook-action")});
        EXPECT_TRUE(std::filesystem::is_regular_file(file));
        EXPECT_EQ(view().toast, text_of("ws.views.created"));
        EXPECT_EQ(w.element({ui::ElementId("ws-rulebook-action")}).text, text_of("ws.rulebook.edit"));

        // Forgets what was opened before, so the comparison below sees only what this second click
        // opens, which must be the file's full path.
        host.backend().fake_services().opened_urls.clear();
        w.click({ui::ElementId("ws-rulebook-action")});
        EXPECT_EQ(host.backend().fake_services().opened_urls, std::vector<std::string>{file.string()});
    }
}

TEST_F(WorkspaceViewTest, RulebookBarNeedsAPaneWithAFolder) {
    struct Case {
        std::string name;
        std::vector<std::optional<std::string>> roots;
        std::size_t active;
    };
    // In the first case index 0 is already past the end of the empty list, and in the last case
    // index 1 is past a list of one. The view must check the index before it reads the pane's
    // folder.
    const std::vector<Case> cases = {
        {"no panes", {}, 0},
        {"pane without folder", {std::nullopt}, 0},
        {"active index past the list", {"/somewhere"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        change([&](shell::RootView& v) {
            v.workspace_tabs = {kTodo};
            v.workspace_tab = kTodo;
            v.pane_roots = c.roots;
            v.active_pane = c.active;
        });
        EXPECT_TRUE(window().find({ui::ElementId("ws-rulebook-action")}).empty());
    }
}

TEST_F(WorkspaceViewTest, AFailedCreationIsReportedAndNotShownAsDone) {
    open_project();
    // A plain file where the ".vantorel" folder would go: nothing can be created below it.
    testing_support::write_file(host.project() / ".vantorel", "not a folder");
    change([](shell::RootView& v) {
        v.workspace_tabs = {kKanban};
        v.workspace_tab = kKanban;
        // An empty toast at the start means the text checked below comes from this click.
        v.toast.clear();
    });
    window().click({ui::ElementId("ws-rulebook-action")});
    // The reason is taken from the same system error lookup for ENOTDIR, so the expected wording
    // follows the platform.
    EXPECT_EQ(view().toast, "not created: .vantorel: " + platform::process::system_error(ENOTDIR).message);
    EXPECT_EQ(view().toast_frames, 40u);
    // The button goes by the file, which still does not exist, so it keeps offering to create it.
    EXPECT_EQ(window().element({ui::ElementId("ws-rulebook-action")}).text, text_of("ws.rulebook.create"));
}

// A repository that ships CLAUDE.md as a link out of the project: turning a view on from the workspace (the
// rulebook bar's Create, the dashboard's "Create dashboard.md") appends nothing to the file it leads to, and
// the toast says why instead of "✓ Created"; the view's own files are made.
TEST_F(WorkspaceViewTest, AFileThatLinksOutIsRefusedAndTheToastSaysSo) {
    struct Case {
        const char* name;
        WorkspaceTab kind;
        ui::ElementId button;
    };
    const Case cases[] = {
        {"rulebook bar", kCalendar, ui::ElementId("ws-rulebook-action")},
        {"dashboard init", kDashboard, ui::ElementId("dash-init")},
    };
    open_project();
    // A temporary folder apart from the project, so a link into it leads out of the project.
    testing_support::TempDir outside;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(host.project() / ".vantorel");
        // Removes the link itself and leaves its target alone. Without this the second round could
        // not create its link, because the name would still be taken.
        std::filesystem::remove(host.project() / "CLAUDE.md");
        testing_support::write_file(outside / "notes.md", "my own notes\n");
        std::filesystem::create_symlink(outside / "notes.md", host.project() / "CLAUDE.md");
        change([&](shell::RootView& v) {
            v.workspace_tabs = {c.kind};
            v.workspace_tab = c.kind;
            v.toast.clear();
        });
        window().click({c.button});
        EXPECT_EQ(view().toast, "not created: CLAUDE.md links outside the project");
        EXPECT_EQ(testing_support::read_file(outside / "notes.md"), "my own notes\n");
        // The refusal concerns CLAUDE.md only: the view's own file is made even though the toast
        // reports a failure.
        EXPECT_TRUE(std::filesystem::is_regular_file(
            host.project() / ".vantorel" / (std::string(vantorel_core::workspace_tab_name(c.kind)) + ".md")));
        // The link must still be a link; replacing it with a regular file would leave the outside
        // notes unchanged and pass the check above.
        EXPECT_TRUE(std::filesystem::is_symlink(host.project() / "CLAUDE.md"));
    }
}

TEST_F(WorkspaceViewTest, InputBorderFollowsTheFocusAndTheTextInputOnlyWhileNothingCoversIt) {
    // Both focus flags start opposite to what the click should leave, so each of them has to be
    // changed by it.
    change([](shell::RootView& v) {
        v.workspace_tabs = {kTodo};
        v.workspace_tab = kTodo;
        v.input_focused = false;
        v.editor_focused = true;
    });
    auto& w = window();
    EXPECT_TRUE(same_color(w.element({ui::ElementId("ws-input")}).border_color, theme_color(11)));
    EXPECT_FALSE(input_takes_text());
    w.click({ui::ElementId("ws-input")});
    EXPECT_TRUE(view().input_focused);
    EXPECT_FALSE(view().editor_focused);
    EXPECT_TRUE(same_color(w.element({ui::ElementId("ws-input")}).border_color, theme_color(20)));
    EXPECT_TRUE(input_takes_text());

    struct Cover {
        std::string name;
        std::function<void(shell::RootView&, bool)> set;
    };
    const std::vector<Cover> covers = {
        {"palette", [](shell::RootView& v, bool on) { v.palette_open = on; }},
        {"search bar", [](shell::RootView& v, bool on) { v.search_open = on; }},
        {"file picker", [](shell::RootView& v, bool on) { v.file_picker_open = on; }},
    };
    for (const Cover& c : covers) {
        SCOPED_TRACE(c.name);
        // Each cover is put on alone and taken off again before the next, so a failure points at
        // one flag.
        change([&](shell::RootView& v) { c.set(v, true); });
        EXPECT_FALSE(input_takes_text());
        // The covered input keeps its focus colour: the border follows `input_focused`, while the
        // text-input element also depends on what lies over the view.
        EXPECT_TRUE(same_color(w.element({ui::ElementId("ws-input")}).border_color, theme_color(20)));
        change([&](shell::RootView& v) { c.set(v, false); });
        EXPECT_TRUE(input_takes_text());
    }
}

TEST_F(WorkspaceViewTest, PlusButtonTogglesTheViewsDialogOnTheActivePanesFolder) {
    struct Case {
        std::string name;
        std::vector<std::optional<std::string>> roots;
        std::size_t active;
        std::optional<std::string> folder;
    };
    const std::string project = host.project().string();
    // The first two cases put the folder on pane 1 and then on pane 0, with pane 1 active in both.
    // Using the first pane, or falling back to any pane with a folder, would fail one of them.
    const std::vector<Case> cases = {
        {"pane with a folder", {std::nullopt, project}, 1, project},
        {"pane without a folder", {project, std::nullopt}, 1, std::nullopt},
        {"active index past the list", {project}, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        change([&](shell::RootView& v) {
            v.workspace_tabs = {kTodo};
            v.workspace_tab = kTodo;
            v.pane_roots = c.roots;
            v.active_pane = c.active;
            v.views_dialog_open = false;
            // A leftover value, so the cases that expect no folder show that opening the dialog
            // clears the old one.
            v.views_dialog_root = "stale";
        });
        window().click({ui::ElementId("ws-view-add")});
        EXPECT_TRUE(view().views_dialog_open);
        EXPECT_EQ(view().views_dialog_root, c.folder);
        window().click({ui::ElementId("ws-view-add")});
        EXPECT_FALSE(view().views_dialog_open);
    }
}

TEST_F(WorkspaceViewTest, PlaceholderFollowsTheActiveTab) {
    struct Case {
        WorkspaceTab tab;
        std::string key;
    };
    for (const Case& c : {Case{kTodo, "ws.todo.placeholder"}, Case{kKanban, "ws.kanban.placeholder"},
                          Case{kCalendar, "ws.calendar.placeholder"}}) {
        change([&](shell::RootView& v) {
            v.workspace_tabs = {c.tab};
            v.workspace_tab = c.tab;
            // The placeholder stands in the box only while the input is empty.
            v.clear_input();
        });
        EXPECT_EQ(window().element({ui::ElementId("ws-input")}).text, text_of(c.key)) << c.key;
    }
}

TEST_F(WorkspaceViewTest, PictureOfTheStripTheRulebookBarAndTheFocusedInput) {
    ThemeGuard theme;
    // Without a folder in the active pane the rulebook bar would be absent from the picture.
    open_project();
    change([](shell::RootView& v) {
        v.workspace_tabs = {kTodo, kKanban, kCalendar, kDashboard};
        v.workspace_tab = kKanban;
        // Focus is set directly instead of by a click, which leaves the pointer out of the
        // picture's setup.
        v.input_focused = true;
        v.set_input("Ship the release");
    });
    EXPECT_TRUE(testing_support::matches_reference_picture(
        window().pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / "workspace_view.png",
        std::filesystem::path(VANTOREL_BINARY_DIR) / "workspace_view.actual.png"));
}

}  // namespace
}  // namespace vantorel::testing
