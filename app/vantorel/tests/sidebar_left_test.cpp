// The left sidebar on a real root view: the session sync against the stored index, the open-panes rows,
// the project rows with their menu and hover buttons, the stored-session rows and the bottom bar.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "handlers/sidebar_handlers.hpp"
#include "handlers_root_host.hpp"
#include "platform/ui/window.hpp"
#include "shell/state_writer.hpp"
#include "sidebar/left_sidebar.hpp"
#include "sidebar_view_host.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "testing/reference_picture.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/store/settings.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "widget_test_support.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::frame::theme_color;
using vantorel::handlers::testing::RootHost;
using vantorel::shell::RootView;
using vantorel::testing::numbered;
using vantorel::testing::pointer_away;
using vantorel_core::ChatMessage;
using vantorel_core::SidebarProject;

// Runs the left sidebar in a window of fixed size and checks what its rows, menu and buttons do to
// the root view, the session store and the settings. Most tests make a host, put panes and
// projects into the view, draw a frame and then click, because a click needs elements from a frame
// already drawn. Handlers change the view and write to disk, so results are read from both sides.
// Element ids carry positions: the first project's sessions count from 0 and the second's from
// 1000, so an id names another session once a list has shifted.
std::unique_ptr<RootHost> sidebar_host(ui::Size size = {320, 640}) {
    return vantorel::testing::sidebar_view_host(vantorel::sidebar::render_sidebar, size);
}

// Creates the folder under the host's temporary root and returns its path for use as a pane root.
// A project belongs to a pane through the folder's name, so a test that wants the project alpha
// shown needs a folder called alpha. Calling it again for an existing folder does no harm.
std::string folder(RootHost& host, const std::string& name) {
    const std::filesystem::path path = host.base.root() / "folders" / name;
    std::filesystem::create_directories(path);
    return path.string();
}

// Sets the role and the text only and leaves the other fields at their defaults. Messages built
// this way can be compared as a whole with those loaded from the store.
ChatMessage user_message(std::string text) {
    ChatMessage message;
    message.role = vantorel_core::ChatRole::User;
    message.text = std::move(text);
    return message;
}

// Two projects shown by two panes; "alpha" is active and expanded with three sessions.
void two_projects(RootHost& host) {
    const std::string alpha = folder(host, "alpha");
    const std::string beta = folder(host, "beta");
    host.with_view([&](RootView& view, auto&) {
        // The two projects take their names from these two folders, which is how the sidebar can
        // tell that a pane shows them. The slots are made right after the roots, before a test
        // indexes the per-pane vectors.
        view.pane_roots = {alpha, beta};
        view.split_layout = vantorel_core::SplitLayout::LeftRight;
        view.ensure_pane_slots();
        view.active_pane = 0;
        view.projects = {SidebarProject{"alpha", {"one", "two", "three"}, true}, SidebarProject{"beta", {"b1"}, false}};
        // Makes the second of the three sessions the current one, so row 1 is the marked row and
        // the session saved when another is opened.
        view.session_label = "two";
        view.project_menu.reset();
    });
    host.redraw();
}

TEST(SidebarSessionSync, RunsOnlyOnceThirtySecondsHavePassed) {
    struct Case {
        const char* name;
        std::chrono::milliseconds after;
        std::vector<SidebarProject> expected;
    };
    // The view's list differs from the store on purpose: it holds "gone", which was never saved,
    // and lacks "one" and "two". One millisecond before the limit it must stay as it is. At 30,000
    // ms it is replaced by what the index holds for alpha, and beta drops out although it has a
    // stored session, as no pane has its folder open.
    const std::vector<Case> cases = {
        {"29999ms", std::chrono::milliseconds(29'999),
         {SidebarProject{"alpha", {"새 세션 3", "gone"}, true}, SidebarProject{"beta", {"b1"}, true}}},
        {"30000ms", std::chrono::milliseconds(30'000), {SidebarProject{"alpha", {"two", "새 세션 3", "one"}, true}}},  // newest first, as the index has them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = sidebar_host();
        const std::string alpha = folder(*host, "alpha");
        // The order of the saves matters, because the synced list is newest first: saved as one, 새
        // 세션 3, two, it must come back in reverse.
        for (const char* label : {"one", "새 세션 3", "two"})
            ASSERT_TRUE(vantorel_core::save_session("alpha", label, {user_message(label)}).ok());
        ASSERT_TRUE(vantorel_core::save_session("beta", "b1", {user_message("b")}).ok());
        host->with_view([&](RootView& view, auto&) {
            view.pane_roots = {alpha};
            view.active_pane = 0;
            view.projects = {SidebarProject{"alpha", {"새 세션 3", "gone"}, true},
                             SidebarProject{"beta", {"b1"}, true}};
        });
        // One frame is drawn before the clock moves and one after, so the time that counts lies
        // between two frames. The second gives the sidebar its chance to sync at the new time.
        host->redraw();
        host->window->advance_clock(c.after);
        host->redraw();
        EXPECT_EQ(host->view().projects, c.expected);
    }
}

TEST(SidebarSessionSync, AClockBehindTheMarkCountsAsNoTimePassed) {
    auto host = sidebar_host();
    host->with_view([&](RootView& view, auto&) {
        view.projects = {SidebarProject{"alpha", {"kept"}, true}};
        // The last sync is placed two hours ahead of the clock, so the elapsed time would be
        // negative. Taken as a large positive number it would start a sync, and "kept", which is
        // in no store, would vanish from the list.
        view.sidebar_mark = host->app.clock().now() + std::chrono::hours(2);
    });
    host->redraw();
    EXPECT_EQ(host->view().projects[0].sessions, std::vector<std::string>{"kept"});
}

TEST(SidebarOpenPanes, ListsThePanesTheLayoutShows) {
    struct Case {
        const char* name;
        vantorel_core::SplitLayout layout;
        std::size_t roots;
        std::size_t active;
        std::vector<std::string> rows;  // the label of each row, in order
        std::string title;
    };
    // The number of rows follows the roots that exist, so a four-pane layout with two roots has
    // two rows. A single layout has neither rows nor a title. An empty pane gets a row as well,
    // and in the second case it is even the active one.
    const std::vector<Case> cases = {
        {"single", vantorel_core::SplitLayout::Single, 1, 0, {}, ""},
        {"quad with two roots", vantorel_core::SplitLayout::Quad, 2, 1, {"📂 alpha", "＋ Empty pane"}, "Open panes (Quad)"},
        {"three columns", vantorel_core::SplitLayout::ThreeColumn, 3, 0, {"📂 alpha", "＋ Empty pane", "📂 gamma"},
         "Open panes (3 columns)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = sidebar_host();
        const std::vector<std::optional<std::string>> all = {folder(*host, "alpha"), std::nullopt,
                                                              folder(*host, "gamma")};
        host->with_view([&](RootView& view, auto&) {
            // Copies the first roots of the full list, so that the middle pane without a folder is
            // part of each case with more than one. With two roots the view gets alpha and the
            // empty pane.
            view.pane_roots.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.roots));
            view.ensure_pane_slots();
            view.split_layout = c.layout;
            view.active_pane = c.active;
        });
        host->redraw();
        ASSERT_EQ(numbered(*host->window, "pane-row"), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const ui::ElementInfo row = host->window->element({{"pane-row", i}});
            // The row's number counts from 1 while the element id counts from 0, so the element at
            // index 0 reads "1📂 alpha".
            EXPECT_EQ(row.text, std::to_string(i + 1) + c.rows[i]);
            if (i == c.active) {
                EXPECT_EQ(row.background, theme_color(4));
                EXPECT_EQ(row.text_color, theme_color(6));
            } else {
                EXPECT_FALSE(row.background.has_value());
                EXPECT_EQ(row.text_color, theme_color(8));
            }
        }
        if (!c.title.empty()) {
            EXPECT_EQ(host->window->find_text(c.title).size(), 1u);
        }
    }
}

TEST(SidebarOpenPanes, ARowWithoutAFolderAsksForOneAndKeepsTheActivePane) {
    auto host = sidebar_host();
    const std::string alpha = folder(*host, "alpha");
    const std::string beta = folder(*host, "beta");
    host->with_view([&](RootView& view, auto&) {
        view.pane_roots = {alpha, std::nullopt, beta};
        view.ensure_pane_slots();
        view.split_layout = vantorel_core::SplitLayout::ThreeColumn;
        view.active_pane = 0;
    });
    host->redraw();
    // A pane without a folder has nothing to switch to, so the click asks for a folder and the
    // active pane stays at 0 while the question is open.
    host->window->click({{"pane-row", 1}});
    EXPECT_EQ(host->backend->fake_services().folder_requests.size(), 1u);
    EXPECT_EQ(host->view().active_pane, 0u);

    host->window->click({{"pane-row", 2}});
    EXPECT_EQ(host->view().active_pane, 2u);
    // The count is still the one from the first click: a row with a folder only switches the pane
    // and asks for nothing.
    EXPECT_EQ(host->backend->fake_services().folder_requests.size(), 1u);
}

TEST(SidebarProjectMenu, RightPressesMoveAndCloseTheMenu) {
    auto host = sidebar_host();
    two_projects(*host);
    struct Step {
        const char* name;
        std::size_t project;
        std::optional<std::size_t> menu;
    };
    // The steps share one view, so each starts with the menu the last one left. A right press on
    // another project moves the menu there, a press on the project that has it closes it, and a
    // further press opens it again.
    const std::vector<Step> steps = {
        {"open at 0", 0, 0},
        {"move to 1", 1, 1},
        {"close at 1", 1, std::nullopt},
        {"open at 1 again", 1, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        host->window->mouse_down(host->window->center_of({{"project", step.project}}), ui::MouseButton::Right);
        host->window->mouse_up(host->window->center_of({{"project", step.project}}), ui::MouseButton::Right);
        host->window->run_until_idle();
        EXPECT_EQ(host->view().project_menu, step.menu);
        // Looks for an entry of the menu as well as at the stored index, so a menu that is set in
        // the view but not drawn would be noticed.
        EXPECT_EQ(host->window->find({{"project-unregister", step.project}}).size(), step.menu ? 1u : 0u);
    }
}

TEST(SidebarProjectMenu, ARowClickClosesTheMenuAndTogglesTheProject) {
    auto host = sidebar_host();
    two_projects(*host);
    // The press alone is sent here, without a release, and it is enough to open the menu.
    host->window->mouse_down(host->window->center_of({{"project", 0}}), ui::MouseButton::Right);
    host->window->run_until_idle();
    ASSERT_EQ(host->view().project_menu, 0u);
    host->window->click({{"project", 0}});
    EXPECT_FALSE(host->view().project_menu.has_value());
    EXPECT_FALSE(host->view().projects[0].expanded);
    EXPECT_TRUE(host->window->find({{"session", 0}}).empty());
    // The arrow takes three bytes in UTF-8, hence the length of the substring, which covers just
    // that one character at the start of the row.
    EXPECT_EQ(host->window->element({{"project", 0}}).text.substr(0, 3), "▸");
}

TEST(SidebarProjectMenu, RemoveStopsTheClickAndClosesTheMenu) {
    auto host = sidebar_host();
    two_projects(*host);
    // The menu is opened at index 1 while the project at index 0 is the one removed. Beta then
    // moves to index 0, and a menu left at 1 would point past the end of the list, so it has to
    // close.
    host->window->mouse_down(host->window->center_of({{"project", 1}}), ui::MouseButton::Right);
    host->window->run_until_idle();
    host->window->click({{"project-remove", 0}});
    ASSERT_EQ(host->view().projects.size(), 1u);
    EXPECT_EQ(host->view().projects[0].name, "beta");
    EXPECT_FALSE(host->view().projects[0].expanded);  // the row under the button was not toggled
    EXPECT_FALSE(host->view().project_menu.has_value());
}

// The menu lies over the session rows of its project: a click on an entry runs the entry alone, and the
// session beneath it stays closed.
TEST(SidebarProjectMenu, AnEntryTakesTheClickFromTheSessionRowBeneathIt) {
    auto host = sidebar_host();
    two_projects(*host);
    host->with_view([](RootView& view, auto&) { view.project_menu = 0; });
    host->redraw();
    const ui::Point at = host->window->center_of({{"project-reveal", 0}});
    bool over_a_session = false;
    // Alpha's three sessions have the ids 0 to 2. Unless one of their rows lies under the chosen
    // point, the click below could not show which element takes it, so the overlap is checked
    // first.
    for (std::uint64_t row = 0; row < 3; ++row)
        for (const ui::ElementInfo& info : host->window->find({{"session", row}}))
            over_a_session = over_a_session || info.bounds.contains(at);
    ASSERT_TRUE(over_a_session) << "the entry lies over a session row";
    // The click goes to the point and not to an element id, so the window itself decides which of
    // the overlapping elements receives it.
    host->window->click(at);
    EXPECT_EQ(host->backend->fake_services().opened_urls.size(), 1u) << "the folder was opened once";
    EXPECT_EQ(host->view().session_label, "two") << "no session beneath the menu was opened";
    EXPECT_TRUE(host->view().projects[0].expanded);
}

TEST(SidebarProjectMenu, OffersTheFolderOnlyWhenAPaneShowsIt) {
    auto host = sidebar_host();
    two_projects(*host);
    // The added project gets index 2, and no pane has a folder of that name. With no folder known
    // for it there is nothing to open, so its menu keeps only the entry that removes it from the
    // list.
    host->with_view([](RootView& view, auto&) { view.projects.push_back(SidebarProject{"elsewhere", {}, true}); });
    host->redraw();
    struct Case {
        std::size_t project;
        bool reveal;
    };
    for (const Case c : {Case{0, true}, Case{2, false}}) {
        SCOPED_TRACE(c.project);
        host->with_view([&](RootView& view, auto&) { view.project_menu = c.project; });
        host->redraw();
        EXPECT_EQ(host->window->find({{"project-reveal", c.project}}).size(), c.reveal ? 1u : 0u);
        EXPECT_EQ(host->window->find({{"project-unregister", c.project}}).size(), 1u);
    }
    host->with_view([&](RootView& view, auto&) { view.project_menu = 0; });
    host->redraw();
    host->window->click({{"project-reveal", 0}});
    // The whole list is compared, which checks the path and also that the earlier frames with an
    // open menu opened nothing.
    EXPECT_EQ(host->backend->fake_services().opened_urls,
              std::vector<std::string>{(host->base.root() / "folders" / "alpha").string()});
    EXPECT_FALSE(host->view().project_menu.has_value());

    host->with_view([&](RootView& view, auto&) { view.project_menu = 2; });
    host->redraw();
    host->window->click({{"project-unregister", 2}});
    // The project is taken by its index: of three entries the last one goes and the two from the
    // setup remain.
    EXPECT_EQ(host->view().projects.size(), 2u);
    EXPECT_FALSE(host->view().project_menu.has_value());
}

// The entry that opens the project's folder shows one folder icon in every language, though its label brings
// an icon of its own.
TEST(SidebarProjectMenu, TheFolderEntryShowsOneFolderIcon) {
    auto host = sidebar_host();
    two_projects(*host);
    for (std::size_t index = 0; index < vantorel_core::Language::kCount; ++index) {
        SCOPED_TRACE(index);
        host->with_view([&](RootView& view, auto&) {
            // The menu is set again along with the language in each round, so the entry is there
            // to be read whatever the round before left behind.
            view.language = vantorel_core::Language::from_index(index);
            view.project_menu = 0;
        });
        host->redraw();
        const std::string shown = host->window->element({{"project-reveal", 0}}).text;
        std::size_t icons = 0;
        // Counts both folder signs, since the label's own may be the other one. Going on one byte
        // after a hit cannot count the same sign twice, because a UTF-8 character never matches
        // from its middle.
        for (std::string_view icon : {"📁", "📂"})
            for (std::size_t at = shown.find(icon); at != std::string::npos; at = shown.find(icon, at + 1)) ++icons;
        EXPECT_EQ(icons, 1u) << shown;
    }
}

TEST(SidebarHoverButtons, ShowOnlyOverTheirOwnRow) {
    auto host = sidebar_host();
    two_projects(*host);
    // Beta starts collapsed, and its session row with the id 1000 is only drawn once it is
    // expanded. The third case needs that row.
    host->with_view([](RootView& view, auto&) { view.projects[1].expanded = true; });
    host->redraw();
    struct Case {
        const char* name;
        ui::ElementId hovered;
        ui::ElementId shown;
        ui::ElementId hidden;
    };
    const std::vector<Case> cases = {
        {"project row", {"project", 1}, {"project-remove", 1}, {"project-remove", 0}},
        {"session row", {"session", 2}, {"sess-archive", 2}, {"sess-archive", 1}},
        {"session of the second project", {"session", 1000}, {"sess-archive", 1000}, {"sess-archive", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The button is in the window before the pointer comes, only fully transparent, so it is
        // found by its id at any time and its opacity tells whether it shows.
        EXPECT_EQ(host->window->element({c.shown}).opacity, 0.0f);
        host->window->hover({c.hovered});
        host->window->run_until_idle();
        EXPECT_EQ(host->window->element({c.shown}).opacity, 1.0f);
        EXPECT_EQ(host->window->element({c.hidden}).opacity, 0.0f);
        // Moves the pointer to the lower left corner, away from the rows, so the next case starts
        // with its button hidden again. Without this the row hovered last would still show its
        // own.
        host->window->mouse_move({5, 630});
        host->window->run_until_idle();
    }
}

TEST(SidebarSessionRows, MarkTheCurrentSessionOfTheActiveProjectOnly) {
    auto host = sidebar_host();
    two_projects(*host);
    host->with_view([](RootView& view, auto&) {
        // Beta gets a session of the same name as the current one. A row marked by its label alone
        // would then be marked twice, at 1 and at 1000; the project has to match as well.
        view.projects[1].sessions = {"two"};
        view.projects[1].expanded = true;
    });
    host->redraw();
    struct Case {
        std::uint64_t id;
        bool current;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{1000, false}}) {
        SCOPED_TRACE(c.id);
        const ui::ElementInfo row = host->window->element({{"session", c.id}});
        EXPECT_EQ(row.background.has_value(), c.current);
        EXPECT_EQ(row.text_color, theme_color(c.current ? 6 : 8));
    }
}

TEST(SidebarSessionRows, OpeningASessionLoadsItAndSavesAroundIt) {
    auto host = sidebar_host();
    two_projects(*host);
    const std::vector<ChatMessage> stored = {user_message("stored question")};
    ASSERT_TRUE(vantorel_core::save_session("alpha", "three", stored).ok());
    // Fills the state that belongs to the conversation about to be left, so that each field
    // checked below as empty really had something to lose. The agent's own history is among it, or
    // the next turn would carry messages of the wrong session.
    host->with_view([](RootView& view, auto&) {
        view.messages = {user_message("before the switch")};
        view.older_messages = {user_message("older")};
        view.suggestions = {"next?"};
        view.mentioned_files = {"src/main.cpp"};
        view.expanded_texts.insert({0, 1});
        view.pane_turn_origin[0] = vantorel::shell::TurnOrigin{"alpha", "two"};
        view.session_history = {"one", "two", "x"};
        // The cursor stands at "two" with "x" ahead of it, as after a step back. Opening another
        // session drops what lies ahead and appends the new one, which gives one, two, three with
        // the cursor at 2.
        view.session_history_cursor = 1;
        view.pane_history[0]->messages.push_back(agent::AgentMessage{});
    });
    host->window->click({{"session", 2}});
    // Saves may still be under way when the click returns. The store is read further down, and
    // without this wait it could be looked at before the conversation left behind has reached it.
    vantorel::shell::wait_for_pending_saves(std::chrono::seconds(20));

    const RootView& view = host->view();
    EXPECT_EQ(view.session_label, "three");
    EXPECT_EQ(view.messages, stored);
    EXPECT_TRUE(view.older_messages.empty());
    EXPECT_TRUE(view.suggestions.empty());
    EXPECT_TRUE(view.mentioned_files.empty());
    EXPECT_TRUE(view.expanded_texts.empty());
    EXPECT_FALSE(view.pane_turn_origin[0].has_value());
    EXPECT_EQ(view.session_history, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(view.session_history_cursor, 2u);
    EXPECT_TRUE(view.pane_history[0]->messages.empty());
    // The conversation left behind was saved under its own session before the switch, its older messages
    // in front.
    EXPECT_EQ(vantorel_core::load_session_messages("alpha", "two"),
              (std::vector<ChatMessage>{user_message("older"), user_message("before the switch")}));
    EXPECT_EQ(vantorel_core::load_session_messages("alpha", "three"), stored);
    // The click leaves the pointer on the row, so it is moved off before the colour is compared;
    // what is checked is the mark of the current session and not an effect of the pointer.
    pointer_away(*host);
    EXPECT_EQ(host->window->element({{"session", 2}}).background, theme_color(4));

    // The current row again: the whole opening runs again and the history holds the key twice.
    host->window->click({{"session", 2}});
    EXPECT_EQ(host->view().session_history, (std::vector<std::string>{"one", "two", "three", "three"}));
}

TEST(SidebarSessionRows, AStaleProjectIndexOpensUnderTheActivePanesFolder) {
    struct Case {
        const char* name;
        bool pane_has_folder;
        std::string project;  // whose stored session is read
    };
    for (const Case& c : {Case{"active folder", true, "alpha"}, Case{"no folder", false, ""}}) {
        SCOPED_TRACE(c.name);
        auto host = sidebar_host();
        two_projects(*host);
        // The message text names the project it was saved under, so the text that is loaded shows
        // whose session called "kept" was read.
        ASSERT_TRUE(vantorel_core::save_session(c.project, "kept", {user_message("from " + c.project)}).ok());
        host->with_view([&](RootView& view, auto&) {
            if (!c.pane_has_folder) view.pane_roots[0].reset();
            // The row was built for project 5, which the list no longer holds.
            vantorel::handlers::open_session_in_active_pane(view, "kept", 5);
        });
        EXPECT_EQ(host->view().session_label, "kept");
        EXPECT_EQ(host->view().messages, std::vector<ChatMessage>{user_message("from " + c.project)});
    }
}

TEST(SidebarSessionRows, ArchiveDeletesTheSessionAndTheRowsBelowKeepWorking) {
    auto host = sidebar_host();
    two_projects(*host);
    for (const char* label : {"one", "two", "three"})
        ASSERT_TRUE(vantorel_core::save_session("alpha", label, {user_message(label)}).ok());
    // The path is worked out and the file seen to exist before the click, so its absence
    // afterwards is the work of the archive button.
    const std::filesystem::path file_of_one =
        vantorel_core::session_file_path("alpha", vantorel_core::session_file_stem("alpha", "one"));
    ASSERT_TRUE(std::filesystem::exists(file_of_one));

    host->window->click({{"sess-archive", 0}});
    EXPECT_EQ(host->view().projects[0].sessions, (std::vector<std::string>{"two", "three"}));
    EXPECT_EQ(host->view().session_label, "two");  // the click did not open the row
    EXPECT_FALSE(std::filesystem::exists(file_of_one));
    // The file and the index are separate, so both are checked. An entry left in the index could
    // bring the row back at the next sync.
    for (const vantorel_core::SessionMeta& meta : vantorel_core::load_session_index())
        EXPECT_FALSE(meta.project == "alpha" && meta.label == "one");

    // With "one" gone, the row with the id 1 is now "three", where it was "two" before. Opening
    // the right session shows that the rows were drawn again with their new positions.
    host->window->click({{"session", 1}});
    EXPECT_EQ(host->view().session_label, "three");
    EXPECT_EQ(host->view().messages, std::vector<ChatMessage>{user_message("three")});
}

TEST(SidebarSessionRows, ArchiveOfAListThatChangedSinceTheFrameDeletesNothing) {
    auto host = sidebar_host();
    two_projects(*host);
    for (const char* label : {"one", "two", "three"})
        ASSERT_TRUE(vantorel_core::save_session("alpha", label, {user_message(label)}).ok());
    // A session arrives in front after the frame was drawn: the button drawn for "one" at (0, 0) now finds
    // "new" there.
    host->with_view([](RootView& view, auto&) {
        view.projects[0].sessions.insert(view.projects[0].sessions.begin(), "new");
        // The handler gets the label together with the two positions, and here they disagree: the
        // place holds "new" and the label says "one". It must then delete neither of them, so both
        // the list and the stored session stay whole.
        vantorel::handlers::archive_session(view, 0, 0, "one");
    });
    EXPECT_EQ(host->view().projects[0].sessions, (std::vector<std::string>{"new", "one", "two", "three"}));
    EXPECT_EQ(vantorel_core::load_session_messages("alpha", "one"), std::vector<ChatMessage>{user_message("one")});
}

TEST(SidebarBottomBar, PairingSwitchesRemoteAccessOnOnce) {
    struct Case {
        const char* name;
        bool remote_access;
        int relay_starts;
        bool saved_on;
    };
    for (const Case c : {Case{"off", false, 1, true}, Case{"on", true, 0, false}}) {
        SCOPED_TRACE(c.name);
        auto host = sidebar_host();
        // The counters are shared pointers held by the callbacks, because the host is declared
        // first and so outlives these local names.
        auto relay_starts = std::make_shared<int>(0);
        auto requests = std::make_shared<int>(0);
        host->base.services().start_relay_node = [relay_starts] { ++*relay_starts; };
        host->base.services().request_pair_code = [requests](std::shared_ptr<vantorel::shell::PairCodeSlot> slot) {
            ++*requests;
            // The answer is stored at once, within the request itself, so no waiting is needed
            // before the slot is read.
            slot->store(vantorel::PairCodeAnswer{"123456"});
        };
        host->base.install();
        host->with_view([&](RootView& view, auto&) {
            view.remote_access = c.remote_access;
            view.pair_code = "old";
        });
        // Takes the time of the settings file, or nothing if there is no file yet. Comparing this
        // with the state after the click covers both ways of leaving the settings alone: a file
        // not created and a file not written again.
        const auto settings_before = std::filesystem::exists(host->base.settings_file())
                                         ? std::optional(std::filesystem::last_write_time(host->base.settings_file()))
                                         : std::nullopt;
        host->window->click({"open-pair"});
        const RootView& view = host->view();
        EXPECT_TRUE(view.pair_dialog_open);
        // The old code is cleared as the dialog opens. The new one has already arrived but still
        // waits in the slot, so the view's own field is empty at this point.
        EXPECT_TRUE(view.pair_code.empty());
        EXPECT_TRUE(view.remote_access);
        EXPECT_EQ(*relay_starts, c.relay_starts);
        EXPECT_EQ(*requests, 1);
        EXPECT_EQ(host->view().pair_code_slot->load(), std::optional<vantorel::PairCodeAnswer>(vantorel::PairCodeAnswer{"123456"}));
        if (c.saved_on) {
            EXPECT_TRUE(vantorel_core::settings_load(host->base.settings_file()).remote_access);
        } else {
            const auto settings_after = std::filesystem::exists(host->base.settings_file())
                                            ? std::optional(std::filesystem::last_write_time(host->base.settings_file()))
                                            : std::nullopt;
            // Remote access was on already, so there is nothing to save, just as the relay is not
            // started a second time.
            EXPECT_EQ(settings_after, settings_before);
        }
    }
}

TEST(SidebarBottomBar, CollapseSettingsAndOpenProject) {
    auto host = sidebar_host();
    two_projects(*host);
    EXPECT_EQ(host->window->element({"collapse-left"}).text, "◀(Ctrl+B)");
    host->window->click({"open-settings"});
    EXPECT_TRUE(host->view().settings_open);
    host->window->click({"open-project"});
    ASSERT_EQ(host->backend->fake_services().folder_requests.size(), 1u);
    // The panel is collapsed last, so the other buttons are clicked while it is open. The closed
    // state is then looked for in the settings file too, since it has to outlast the window.
    host->window->click({"collapse-left"});
    EXPECT_FALSE(host->view().left_panel_open);
    EXPECT_FALSE(vantorel_core::settings_load(host->base.settings_file()).left_panel_open);
}

TEST(SidebarPicture, TwoPanesTwoProjectsAndTheMenu) {
    vantorel::testing::ThemeGuard theme;
    auto host = sidebar_host({300, 420});
    two_projects(*host);
    // The menu is opened on beta, the lower project, which is collapsed, so it does not cover the
    // rows of alpha's sessions above it.
    host->with_view([](RootView& view, auto&) { view.project_menu = 1; });
    host->redraw();
    EXPECT_TRUE(testing_support::matches_reference_picture(
        host->window->pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / "sidebar_left.png",
        std::filesystem::path(VANTOREL_BINARY_DIR) / "sidebar_left.actual.png"));
}

}  // namespace
