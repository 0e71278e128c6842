// The workspace views dialog's rows and their Generate button: which rows offer it, what it writes into the
// dialog folder, the tabs, the toast and the usage event, and what opens and closes the dialog.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "account/feature_telemetry.hpp"
#include "dialogs_layers_host.hpp"
#include "handlers/agent_pane_handlers.hpp"
#include "handlers/project_scaffold.hpp"
#include "handlers/workspace_handlers.hpp"
#include "style/theme_color.hpp"
#include "testing/temp_dir.hpp"
#include "usage_event_recorder.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::frame::theme_color;
using vantorel::shell::RootView;
using vantorel::testing::ModalsHost;
using vantorel::testing::UsageEvent;
using vantorel_core::WorkspaceTab;

// Rows in the order calendar, to-do, kanban, dashboard.
std::size_t row_of(WorkspaceTab kind) {
    // The position in the display order is also the number in the element ids. Kanban is third, so
    // its row is ("ws-view", 2) and its button ("ws-view-gen", 2). A kind missing from the order
    // would give the order's size, one past the last row.
    const auto& order = vantorel_core::kWorkspaceTabDisplayOrder;
    return static_cast<std::size_t>(std::find(order.begin(), order.end(), kind) - order.begin());
}
ui::ElementId gen_id(WorkspaceTab kind) {
    return ui::ElementId("ws-view-gen", row_of(kind));
}
ui::ElementId row_id(WorkspaceTab kind) {
    return ui::ElementId("ws-view", row_of(kind));
}

// Reads the analytics setting when built and writes it back when destroyed, so a test can switch
// it freely and still leave it as it was, even if an assertion ends the test early.
class AnalyticsGuard {
  public:
    AnalyticsGuard() : saved_(vantorel::account::usage_analytics()) {}
    ~AnalyticsGuard() { vantorel::account::set_usage_analytics(saved_); }

  private:
    bool saved_;
};

// The dialog open on `folder` (none: no folder at all).
struct Views : ModalsHost {
    explicit Views(std::optional<std::filesystem::path> dialog_folder) {
        // Kept in the struct as well as in the view, because the lambda below turns it into the
        // view's string form.
        folder = dialog_folder;
        set([&](RootView& v) {
            // Onboarding is closed so that the views dialog is the one on screen to receive the
            // clicks.
            v.onboarding_open = false;
            // One pane without a folder. Generate falls back to the active pane's folder when the
            // dialog has none, so with no dialog folder this leaves nowhere to write.
            v.pane_roots = {std::nullopt};
            v.active_pane = 0;
            v.views_dialog_root = folder ? std::optional(folder->string()) : std::nullopt;
            v.views_dialog_open = true;
        });
    }
    // Asks the drawn window and not the disk, so the answer is as old as the last frame. After
    // changing files a test has to redraw first.
    bool offers_generate(WorkspaceTab kind) { return !window->find({gen_id(kind)}).empty(); }
    std::string right_part(WorkspaceTab kind) {
        return offers_generate(kind) ? "Generate" : window->element({row_id(kind)}).text;
    }
    std::optional<std::filesystem::path> folder;
};

// Written out here and not copied from the display order, so that the check on row positions has
// an expectation of its own.
const std::vector<WorkspaceTab> kRows = {WorkspaceTab::Calendar, WorkspaceTab::Todo, WorkspaceTab::Kanban,
                                         WorkspaceTab::Dashboard};

// Without a folder nothing can count as created, so each row ends in its Generate button.
TEST(WorkspaceViewsRows, TheFourKindsInTheirOrderWithTitleAndDescription) {
    Views host(std::nullopt);
    const std::vector<std::string> texts = {
        "CalendarEvents by dateGenerate",
        "To-DoChecklist with due datesGenerate",
        "KanbanDrag cards across columnsGenerate",
        "DashboardLive project ops dashboard (revenue/users) — agent-builtGenerate",
    };
    // Below any possible position, so the first row passes and each later one must lie strictly
    // under the one before.
    float previous = -1;
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const ui::ElementInfo row = host.window->element({row_id(kRows[i])});
        // An element's text joins that of its children without separators: "Calendar", "Events by
        // date" and "Generate" read as one string.
        EXPECT_EQ(row.text, texts[i]) << i;
        EXPECT_GT(row.bounds.top(), previous) << i;
        previous = row.bounds.top();
        const ui::ElementInfo button = host.window->element({gen_id(kRows[i])});
        EXPECT_EQ(button.background, theme_color(14));
        EXPECT_EQ(button.text_color, theme_color(15));
    }
}

TEST(WorkspaceViewsRows, WhatIsInTheFolderDecidesBetweenCreatedAndGenerate) {
    struct Case {
        std::string name;
        // Fills the folder before the dialog opens on it, so the very first frame already has to
        // tell the rows apart.
        std::function<void(const std::filesystem::path&)> prepare;
        std::vector<bool> created;  // calendar, to-do, kanban, dashboard
    };
    const std::vector<Case> cases = {
        {"an empty folder", [](const std::filesystem::path&) {}, {false, false, false, false}},
        {"a kanban rulebook",
         [](const std::filesystem::path& f) {
             testing_support::write_file(f / ".vantorel/kanban.md", "rules\n");
         },
         {false, false, true, false}},
        {"a folder named like the rulebook",
         [](const std::filesystem::path& f) {
             // A directory at the rulebook's path counts as created too: what decides is that
             // something exists there, not that it is a file.
             std::filesystem::create_directories(f / ".vantorel/kanban.md");
         },
         {false, false, true, false}},
        {"other files only",
         [](const std::filesystem::path& f) {
             testing_support::write_file(f / ".vantorel/memory.md", "x\n");
             testing_support::write_file(f / "todo.md", "x\n");
         },
         {false, false, false, false}},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        c.prepare(dir.path());
        Views host(dir.path());
        for (std::size_t i = 0; i < kRows.size(); ++i) {
            // Each row is checked in each case, so a rulebook that marks a neighbouring row as
            // created would be caught as well.
            EXPECT_EQ(host.offers_generate(kRows[i]), !c.created[i]) << c.name << " row " << i;
            if (c.created[i]) {
                const std::string text = host.window->element({row_id(kRows[i])}).text;
                EXPECT_TRUE(text.ends_with("✓ Created")) << c.name << ": " << text;
            }
        }
    }
}

TEST(WorkspaceViewsRows, ADeletedRulebookBringsGenerateBackAtTheNextFrame) {
    testing_support::TempDir dir;
    testing_support::write_file(dir / ".vantorel/todo.md", "rules\n");
    Views host(dir.path());
    EXPECT_FALSE(host.offers_generate(WorkspaceTab::Todo));
    std::filesystem::remove(dir / ".vantorel/todo.md");
    // Removing a file does not touch the view, so a frame has to be asked for. The button's return
    // shows that rows look at the disk again when drawn and keep no earlier answer.
    host.redraw();
    EXPECT_TRUE(host.offers_generate(WorkspaceTab::Todo));
}

TEST(WorkspaceViewsRows, TheActiveTabsRowIsHighlightedAndFollowsGenerate) {
    Views host(std::nullopt);
    host.set([](RootView& v) { v.workspace_tab = WorkspaceTab::Todo; });
    for (WorkspaceTab kind : kRows)
        EXPECT_EQ(host.window->element({row_id(kind)}).background,
                  kind == WorkspaceTab::Todo ? std::optional(theme_color(4)) : std::nullopt);
    // There is no folder here, so the highlight moves because the active tab changed and not
    // because a file appeared.
    host.window->click({gen_id(WorkspaceTab::Dashboard)});
    for (WorkspaceTab kind : kRows)
        EXPECT_EQ(host.window->element({row_id(kind)}).background,
                  kind == WorkspaceTab::Dashboard ? std::optional(theme_color(4)) : std::nullopt);
}

// These cases run without a folder, which separates the effect on tabs, toast and settings from
// the writing of files.
TEST(GenerateWorkspaceView, AddsAndShowsTheTabOnceAndSavesTheTabs) {
    struct Case {
        std::string name;
        std::vector<WorkspaceTab> tabs_before;
        WorkspaceTab kind;
        // The exact list, order included. A missing Calendar ends up ahead of To-Do and Kanban,
        // while a Kanban that is already listed stays where it was and is not added twice.
        std::vector<WorkspaceTab> tabs_after;
        std::string toast;
    };
    const std::vector<Case> cases = {
        {"calendar with its tab off",
         {WorkspaceTab::Todo, WorkspaceTab::Kanban},
         WorkspaceTab::Calendar,
         {WorkspaceTab::Calendar, WorkspaceTab::Todo, WorkspaceTab::Kanban},
         "Calendar · .vantorel/calendar.md"},
        {"kanban already listed",
         {WorkspaceTab::Kanban, WorkspaceTab::Todo},
         WorkspaceTab::Kanban,
         {WorkspaceTab::Kanban, WorkspaceTab::Todo},
         "Kanban · .vantorel/kanban.md"},
        {"no tabs at all",
         {},
         WorkspaceTab::Dashboard,
         {WorkspaceTab::Dashboard},
         "Dashboard · .vantorel/dashboard.md"},
    };
    for (const Case& c : cases) {
        Views host(std::nullopt);
        host.set([&](RootView& v) {
            v.workspace_tabs = c.tabs_before;
            // The first tab is active, or To-Do when there are none. In the Kanban case the
            // generated tab is therefore active from the start and must simply remain so.
            v.workspace_tab = c.tabs_before.empty() ? WorkspaceTab::Todo : c.tabs_before[0];
        });
        host.window->click({gen_id(c.kind)});
        const RootView& v = host.view();
        EXPECT_EQ(v.workspace_tabs, c.tabs_after) << c.name;
        EXPECT_EQ(v.workspace_tab, c.kind) << c.name;
        EXPECT_EQ(v.toast, c.toast) << c.name;
        EXPECT_EQ(v.toast_frames, 40u) << c.name;
        EXPECT_TRUE(v.views_dialog_open) << c.name << ": the dialog stays open";
        // The toast names the rulebook even though no file was made, so the row, which goes by the
        // disk, must go on offering Generate.
        EXPECT_TRUE(host.offers_generate(c.kind)) << c.name << ": nothing was written without a folder";
        // Parsed as plain JSON, so the test sees the stored keys and names themselves and not what
        // the settings loader makes of them.
        const auto saved = vantorel_core::Json::parse(testing_support::read_file(host.base.settings_file()));
        EXPECT_EQ(saved["workspace_tab"], std::string(vantorel_core::workspace_tab_name(c.kind))) << c.name;
        EXPECT_EQ(saved["workspace_tabs"].size(), c.tabs_after.size()) << c.name;
    }
}

TEST(GenerateWorkspaceView, WithoutAnyFolderNothingIsWrittenAnywhere) {
    Views host(std::nullopt);
    host.window->click({gen_id(WorkspaceTab::Kanban)});
    EXPECT_FALSE(std::filesystem::exists(host.base.project() / ".vantorel"));
    // An empty folder joined with ".vantorel" would be a relative path and land in the working
    // directory, which is why that place is checked too.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / ".vantorel"));
    EXPECT_EQ(host.view().toast, "Kanban · .vantorel/kanban.md");
}

// Two runs on one folder: the first creates the whole set, the second follows the loss of one file
// and must restore that one while leaving the others alone.
TEST(GenerateWorkspaceView, TheDashboardWritesItsFilesAndASecondRunOnlyWhatIsMissing) {
    testing_support::TempDir dir;
    Views host(dir.path());
    host.window->click({gen_id(WorkspaceTab::Dashboard)});
    const std::filesystem::path rulebook = dir / ".vantorel/dashboard.md";
    const std::filesystem::path local = dir / ".vantorel/dashboard.local.toml";
    ASSERT_TRUE(std::filesystem::exists(rulebook));
    ASSERT_TRUE(std::filesystem::exists(local));
    EXPECT_NE(testing_support::read_file(dir / ".gitignore").find(".vantorel/*.local.toml"),
              std::string::npos);
    EXPECT_FALSE(host.offers_generate(WorkspaceTab::Dashboard)) << "the row shows it created";

    // Replaces the generated local file with text of the test's own, so that an overwrite by the
    // second run would show.
    testing_support::write_file(local, "# mine\n");
    const std::string gitignore = testing_support::read_file(dir / ".gitignore");
    const std::string rulebook_text = testing_support::read_file(rulebook);
    // With the rulebook gone the row counts as not created, and the redraw brings back the button
    // that the next click needs.
    std::filesystem::remove(rulebook);
    host.redraw();
    host.window->click({gen_id(WorkspaceTab::Dashboard)});
    // The restored rulebook must equal the first one, the edited local file must keep its text,
    // and .gitignore must not gain the same entry a second time.
    EXPECT_EQ(testing_support::read_file(rulebook), rulebook_text);
    EXPECT_EQ(testing_support::read_file(local), "# mine\n");
    EXPECT_EQ(testing_support::read_file(dir / ".gitignore"), gitignore);
}

// A repository whose ".vantorel" is a link out of the project: Generate creates nothing in the folder it leads
// to, and the toast says why instead of naming the rulebook as made.
TEST(GenerateWorkspaceView, AVantorelFolderLinkedOutIsRefusedAndTheToastSaysSo) {
    testing_support::TempDir dir;
    testing_support::TempDir outside;
    std::filesystem::create_directory_symlink(outside.path(), dir / ".vantorel");
    Views host(dir.path());
    // The toast is compared with an English sentence, so the language is fixed before the click.
    host.set([](RootView& v) { v.language = vantorel_core::Language::English; });
    host.window->click({gen_id(WorkspaceTab::Dashboard)});
    EXPECT_EQ(host.view().toast, "not created: .vantorel links outside the project");
    // Counts the entries from the first to the end iterator; zero means that nothing, folders
    // included, was created through the link.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside.path()), std::filesystem::directory_iterator()), 0)
        << "a file was made in the folder the link leads to";
    // The refusal covers what would go through the link: AGENTS.md sits at the top of the project
    // and is still written.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "AGENTS.md"));
}

TEST(GenerateWorkspaceView, TheFolderIsTheDialogsElseTheActivePanes) {
    testing_support::TempDir pane_folder;
    testing_support::TempDir dialog_folder;
    {
        // Both folders are set here, so the to-do rulebook must appear in the dialog's and be
        // absent from the pane's.
        Views host(dialog_folder.path());
        host.set([&](RootView& v) { v.pane_roots = {pane_folder.path().string()}; });
        host.window->click({gen_id(WorkspaceTab::Todo)});
        EXPECT_TRUE(std::filesystem::exists(dialog_folder / ".vantorel/todo.md"));
        EXPECT_FALSE(std::filesystem::exists(pane_folder / ".vantorel/todo.md"));
    }
    {
        // Now the dialog has no folder and the pane's is used. Kanban is generated this time, so
        // the first half cannot have left the file behind.
        Views host(std::nullopt);
        host.set([&](RootView& v) { v.pane_roots = {pane_folder.path().string()}; });
        host.window->click({gen_id(WorkspaceTab::Kanban)});
        EXPECT_TRUE(std::filesystem::exists(pane_folder / ".vantorel/kanban.md"));
    }
}

TEST(GenerateWorkspaceView, SendsItsUsageEventOnlyWithAnalyticsOn) {
    // The setting is shared by the whole process and the loop ends with it off, so without the
    // guard later tests would run that way.
    AnalyticsGuard guard;
    for (const bool on : {true, false}) {
        testing_support::TempDir dir;
        Views host(dir.path());
        // Created after the dialog is open and before the click, so the list is compared with what
        // Generate itself sends.
        vantorel::testing::UsageEventRecorder recorder;
        vantorel::account::set_usage_analytics(on);
        host.window->click({gen_id(WorkspaceTab::Kanban)});
        const std::vector<UsageEvent> expected =
            on ? std::vector<UsageEvent>{{"workspace.view.init", {{"view", "kanban"}}}}
               : std::vector<UsageEvent>{};
        EXPECT_EQ(recorder.events(), expected) << on;
    }
}

TEST(WorkspaceViewsDialog, OpeningTakesThePanesFolderAndOnlyItsCloseButtonClosesIt) {
    testing_support::TempDir one, two;
    // The plain host and not Views, which would begin with the dialog already open and its folder
    // already chosen.
    ModalsHost host;
    host.set([&](RootView& v) {
        v.onboarding_open = false;
        // Two different folders, so the stored root tells which pane the dialog was opened for.
        v.pane_roots = {one.path().string(), two.path().string()};
        v.ensure_pane_slots();
        v.active_pane = 0;
    });
    host.set([](RootView& v) { vantorel::handlers::toggle_views_dialog(v); });
    EXPECT_TRUE(host.view().views_dialog_open);
    EXPECT_EQ(host.view().views_dialog_root, one.path().string());
    // The same handler called again closes the dialog, which also gives the next step a closed one
    // to open.
    host.set([](RootView& v) { vantorel::handlers::toggle_views_dialog(v); });
    EXPECT_FALSE(host.view().views_dialog_open);

    // Opening from a pane's own control makes that pane the active one and takes its folder,
    // although pane 0 was active before.
    host.set([](RootView& v) { vantorel::handlers::on_pane_views(v, 1); });
    EXPECT_EQ(host.view().active_pane, 1u);
    EXPECT_EQ(host.view().views_dialog_root, two.path().string());
    // Stops here if the dialog did not open, since the steps below are about what leaves it open.
    ASSERT_TRUE(host.view().views_dialog_open);

    host.press("escape");
    // Near the window's corner and so outside the centred panel: this click lands on the scrim.
    host.window->click(ui::Point{5, 5});
    host.window->click({gen_id(WorkspaceTab::Todo)});
    EXPECT_TRUE(host.view().views_dialog_open) << "Escape, the scrim and Generate leave it open";
    host.window->click({"ws-views-close"});
    EXPECT_FALSE(host.view().views_dialog_open);
}

}  // namespace
