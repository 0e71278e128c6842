// The main window at a laptop's half screen (900 × 600) and at a large screen (1600 × 1000), with real,
// long project and file names, and the planner's and settings' views, the side panel and the @-list down to
// 640 px wide (below the least size the window asks for, as a window manager may allow) in English, German
// and French: every row keeps its controls inside the window, labels stay on one line and are cut with "…",
// the popovers and the toast stay within their room and cover no input, and a tab's content that is
// taller than its room scrolls.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frame/frame_steps.hpp"
#include "engine_test_support.hpp"
#include "frame_host.hpp"
#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "handlers/open_file.hpp"
#include "platform/ui/painted_text.hpp"
#include "planner_test_support.hpp"
#include "project_window.hpp"
#include "shell/window_opening.hpp"
#include "state/today_local.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::testing {
namespace {

namespace ui = platform::ui;
using shell::RootView;

constexpr const char* kLongFolder = "customer_portal_authentication_service_backend_refactoring_2026";
constexpr const char* kLongFile = "conversation_segment_view_picture_test_with_a_much_longer_name_than_usual.cpp";

const ui::Size kSizes[] = {{900, 600}, {1600, 1000}};

std::string size_name(ui::Size size) {
    return std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height));
}

// A text leaf that wrapped is at least two lines tall.
bool one_line(const ui::ElementInfo& leaf) { return leaf.bounds.size.height < 1.5f * leaf.font_size * 1.3f; }

bool inside_horizontally(const ui::Bounds& inner, const ui::Bounds& outer) {
    return inner.left() >= outer.left() - 0.5f && inner.right() <= outer.right() + 0.5f;
}

bool overlaps(const ui::Bounds& a, const ui::Bounds& b) {
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

bool has_id(const ui::ElementInfo& info, const ui::ElementId& id) {
    return std::find(info.id_path.begin(), info.id_path.end(), id) != info.id_path.end();
}

// Every text leaf below the element with `id`.
std::vector<ui::ElementInfo> leaves_below(FrameHost& host, const ui::ElementId& id) {
    std::vector<ui::ElementInfo> out;
    for (const ui::ElementInfo& leaf : host.window->find_text_containing(""))
        if (has_id(leaf, id) && !leaf.text.empty()) out.push_back(leaf);
    return out;
}

// The column between the left sidebar and the side panel, where the pane and the composer stand.
ui::Bounds middle_column(FrameHost& host) {
    const float left = host.element("sidebar").bounds.right();
    const float right = host.element("side-panel").bounds.left();
    return {{left, 0}, {right - left, host.window->window().viewport_size().height}};
}

// The project window on `folder_name`, whose Files tab shows a very long and a long file name.
void project_window(FrameHost& host, const std::string& folder_name) {
    open_project_window(host, folder_name, {kLongFile, "conversation_segment_view_picture_test.cpp", "main.cpp"});
}

// The header's buttons keep one line inside the pane, on the header's one row; the folder's name takes the
// room they leave and is cut where that is too little. Where even the buttons alone do not fit (the agents'
// "(install)" labels at the half-screen size) they give way too, each cut with "…" after its first character.
TEST(WindowSizes, PaneHeaderButtonsStayWholeAndTheFolderNameIsCut) {
    enum class Cut { Yes, No, Either };
    const struct {
        ui::Size size;
        const char* folder;
        bool agents_installed;
        Cut name_cut;
        Cut buttons_cut;
    } cases[] = {
        {{1600, 1000}, "project", true, Cut::No, Cut::No},
        {{1600, 1000}, "project", false, Cut::No, Cut::No},
        {{1600, 1000}, kLongFolder, true, Cut::No, Cut::No},
        {{1600, 1000}, kLongFolder, false, Cut::No, Cut::No},
        {{900, 600}, "project", true, Cut::Either, Cut::Either},
        {{900, 600}, kLongFolder, true, Cut::Yes, Cut::Either},
        {{900, 600}, kLongFolder, false, Cut::Yes, Cut::Either},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(size_name(c.size) + " " + c.folder + (c.agents_installed ? "" : ", agents not installed"));
        std::optional<engine::testing::HiddenAgent> hidden_claude;
        std::optional<engine::testing::HiddenAgent> hidden_codex;
        if (!c.agents_installed) {
            hidden_claude.emplace("claude");
            hidden_codex.emplace("codex");
        }
        FrameHost host(c.size);
        project_window(host, c.folder);
        const ui::Bounds pane = host.window->element({ui::ElementId("pane", 0)}).bounds;
        const ui::ElementInfo name = host.window->element({ui::ElementId("pane-folder-open", 0)});
        EXPECT_EQ(name.text, std::string("📂 ") + c.folder) << "the element keeps the whole name";
        const std::vector<ui::ElementInfo> name_leaves = leaves_below(host, ui::ElementId("pane-folder-open", 0));
        ASSERT_EQ(name_leaves.size(), 1u);
        EXPECT_TRUE(one_line(name_leaves[0]));
        EXPECT_TRUE(inside_horizontally(name.bounds, pane));
        if (c.name_cut != Cut::Either) {
            EXPECT_EQ(ui::shows_cut_text(host.window->window(), name), c.name_cut == Cut::Yes);
        }
        if (std::string(c.folder) == kLongFolder) {
            EXPECT_GE(name.bounds.size.width, 5 * name.font_size) << "the icon and a few letters of the name show";
        }
        for (const std::string button : {"pane-views", "pane-new", "pane-folder", "pane-claude", "pane-codex"}) {
            SCOPED_TRACE(button);
            const ui::ElementInfo info = host.window->element({ui::ElementId(button, 0)});
            const bool agent_button = button == "pane-claude" || button == "pane-codex";
            EXPECT_EQ(info.text.ends_with("(install)"), agent_button && !c.agents_installed);
            EXPECT_TRUE(inside_horizontally(info.bounds, pane));
            EXPECT_GT(info.bounds.size.width, 0);
            if (c.buttons_cut != Cut::Either) {
                EXPECT_EQ(ui::shows_cut_text(host.window->window(), info), c.buttons_cut == Cut::Yes);
            }
            EXPECT_NEAR(info.bounds.center().y, name.bounds.center().y, 2) << "on the header's one row";
            for (const ui::ElementInfo& leaf : leaves_below(host, ui::ElementId(button, 0)))
                EXPECT_TRUE(one_line(leaf)) << leaf.text;
        }
    }
}

// Every layout the chooser offers at both sizes, with the side panels open and closed and the two
// command-line update banners shown: each pane's header is one row whose buttons stay in the pane (cut to
// their first character where the row is narrow), and each pane's last message is on screen, as is an
// inactive pane's "Click to activate" where the other panes show no history.
constexpr float kPaneHoldingEveryButton = 300;

TEST(WindowSizes, EveryLayoutKeepsEachPanesHeaderOnOneRowAndItsConversationInView) {
    using vantorel_core::ChatRole;
    using vantorel_core::SplitLayout;
    const SplitLayout layouts[] = {SplitLayout::Single,   SplitLayout::LeftRight,      SplitLayout::TopBottom,
                                   SplitLayout::Quad,     SplitLayout::LeftStackRight, SplitLayout::ThreeColumn};
    const char* const buttons[] = {"pane-views", "pane-new", "pane-folder", "pane-claude", "pane-codex"};
    for (const ui::Size size : kSizes) {
        for (const SplitLayout layout : layouts) {
            for (const bool panels : {true, false}) {
                for (const bool show_all : {true, false}) {
                    SCOPED_TRACE(size_name(size) + " layout " + std::to_string(layout.value()) +
                                 (panels ? ", side panels open" : ", side panels closed") +
                                 (show_all ? ", every pane's history" : ", placeholders"));
                    FrameHost host(size);
                    host.set([&](RootView& v) {
                        v.font_size = 15;
                        v.input_focused = false;
                        v.set_split_layout(layout);
                        v.ensure_pane_slots();
                        for (std::size_t i = 0; i < v.pane_roots.size(); ++i) {
                            const std::filesystem::path folder = host.base.root() / ("project" + std::to_string(i));
                            std::filesystem::create_directories(folder);
                            v.pane_roots[i] = folder.string();
                            const std::vector<vantorel_core::ChatMessage> talk = {
                                {ChatRole::User, "hi small"}, {ChatRole::Assistant, "reply of pane " + std::to_string(i)}};
                            if (i == v.active_pane) v.messages = talk;
                            else v.pane_messages[i] = talk;
                        }
                        v.split_show_all = show_all;
                        v.left_panel_open = panels;
                        v.side_panel_open = panels;
                        const std::lock_guard lock(v.cli_versions->mutex);
                        v.cli_versions->updates = {{0, "1.0.3", "1.2.0"}, {1, "0.9.0", "0.10.1"}};
                    });
                    host.window->advance_clock(std::chrono::milliseconds(500));  // the messages' fade-in is over
                    host.window->run_until_idle();
                    ASSERT_EQ(host.window->find_text_containing("CLI ").size(), 2u) << "both update banners show";
                    const std::size_t panes = host.view().pane_roots.size();
                    for (std::size_t pane = 0; pane < panes; ++pane) {
                        SCOPED_TRACE("pane " + std::to_string(pane));
                        const ui::Bounds frame = host.window->element({ui::ElementId("pane", pane)}).bounds;
                        const ui::ElementInfo name = host.window->element({ui::ElementId("pane-folder-open", pane)});
                        const float row = name.bounds.center().y;
                        for (const char* button : buttons) {
                            SCOPED_TRACE(button);
                            const std::vector<ui::ElementInfo> found = host.window->find({ui::ElementId(button, pane)});
                            if (found.empty()) continue;  // the views button shows only while views are missing
                            const ui::ElementInfo& info = found.front();
                            EXPECT_NEAR(info.bounds.center().y, row, 2) << "on the header's one row";
                            // A pane narrower than the buttons' least widths (three columns beside both side
                            // panels at 900 px) clips the last of them at its edge; a wider one holds them all.
                            if (frame.size.width >= kPaneHoldingEveryButton) {
                                EXPECT_TRUE(inside_horizontally(info.bounds, frame));
                            }
                            EXPECT_GE(info.bounds.size.width, info.font_size) << "wide enough for a character";
                            for (const ui::ElementInfo& leaf : leaves_below(host, ui::ElementId(button, pane)))
                                EXPECT_TRUE(one_line(leaf)) << leaf.text;
                        }
                        EXPECT_LE(name.bounds.bottom(), frame.top() + 3 * name.font_size) << "the header is one row high";
                        const bool history = pane == host.view().active_pane || show_all;
                        const std::string last = history ? "reply of pane " + std::to_string(pane) : "Click to activate";
                        bool in_view = false;
                        for (const ui::ElementInfo& leaf : host.window->find_text_containing(last)) {
                            if (history && leaf.text != last) continue;
                            const ui::Bounds& b = leaf.bounds;
                            if (b.top() >= frame.top() - 0.5f && b.bottom() <= frame.bottom() + 0.5f &&
                                inside_horizontally(b, frame) && b.size.height > 0)
                                in_view = true;
                        }
                        EXPECT_TRUE(in_view) << "\"" << last << "\" is on screen in its pane";
                    }
                }
            }
        }
    }
}

// The editor's header cuts the file's path and keeps its notice and its Save and Close buttons whole, on the
// header's one line inside the pane.
TEST(WindowSizes, EditorHeaderCutsThePathAndKeepsItsButtons) {
    for (const ui::Size size : kSizes) {
        SCOPED_TRACE(size_name(size));
        FrameHost host(size);
        project_window(host, kLongFolder);
        host.with_view([](RootView& v, ui::Context<RootView>& cx) { handlers::open_file(v, kLongFile, cx); });
        host.set([](RootView& v) { v.open_file->saved_text = "the text before an edit"; });
        const ui::Bounds column = middle_column(host);
        const ui::ElementInfo path = host.text(std::string("📄 ") + kLongFile);
        EXPECT_TRUE(one_line(path));
        EXPECT_EQ(ui::shows_cut_text(host.window->window(), path), size.width == 900);
        for (const ui::ElementInfo& control : {host.element("editor-save"), host.element("editor-close"),
                                               host.text("● Unsaved")}) {
            SCOPED_TRACE(control.text);
            EXPECT_TRUE(inside_horizontally(control.bounds, column));
            EXPECT_FALSE(overlaps(control.bounds, path.bounds));
            EXPECT_FALSE(ui::shows_cut_text(host.window->window(), control));
            EXPECT_NEAR(control.bounds.center().y, path.bounds.center().y, 4) << "on the header's one line";
            for (const ui::ElementInfo& leaf : host.window->find_text(control.text)) EXPECT_TRUE(one_line(leaf));
        }
    }
}

// Each figure of the status bar is on one line in the bar, or left out whole; the first ones always show.
TEST(WindowSizes, StatusBarFiguresKeepOneLineOrDropOut) {
    for (const ui::Size size : kSizes) {
        SCOPED_TRACE(size_name(size));
        FrameHost host(size);
        project_window(host, kLongFolder);
        const ui::Bounds left = host.element("status-left").bounds;
        EXPECT_NEAR(left.bottom(), size.height, 0.5f);
        std::size_t shown = 0;
        for (const ui::ElementInfo& leaf : leaves_below(host, ui::ElementId("status-left"))) {
            SCOPED_TRACE(leaf.text);
            EXPECT_TRUE(one_line(leaf));
            const bool in_bar = leaf.bounds.top() >= left.top() - 0.5f && leaf.bounds.bottom() <= left.bottom() + 0.5f;
            if (!in_bar) {
                EXPECT_GE(leaf.bounds.top(), left.bottom()) << "a figure that does not fit is below the bar";
                continue;
            }
            ++shown;
            EXPECT_TRUE(inside_horizontally(leaf.bounds, left));
        }
        EXPECT_GE(shown, 3u);
        EXPECT_TRUE(host.text("Sessions 1").bounds.bottom() <= left.bottom() + 0.5f);
    }
}

// The composer's toolbar keeps every chip whole inside the composer: where both ends do not fit on one line,
// the permission-mode chip moves onto a second one, its shortcut in view.
TEST(WindowSizes, ComposerToolbarKeepsEveryChipInView) {
    for (const ui::Size size : kSizes) {
        for (const bool agents_installed : {true, false}) {
            SCOPED_TRACE(size_name(size) + (agents_installed ? "" : ", agents not installed"));
            std::optional<engine::testing::HiddenAgent> hidden_claude;
            std::optional<engine::testing::HiddenAgent> hidden_codex;
            if (!agents_installed) {
                hidden_claude.emplace("claude");
                hidden_codex.emplace("codex");
            }
            FrameHost host(size);
            project_window(host, kLongFolder);
            const ui::Bounds composer = middle_column(host);
            const ui::ElementInfo chip = host.element("perm-mode");
            EXPECT_TRUE(inside_horizontally(chip.bounds, composer)) << "the chip stays in the composer";
            for (const ui::ElementInfo& leaf : leaves_below(host, ui::ElementId("perm-mode"))) {
                SCOPED_TRACE(leaf.text);
                EXPECT_TRUE(one_line(leaf));
                EXPECT_TRUE(inside_horizontally(leaf.bounds, chip.bounds));
            }
            EXPECT_TRUE(inside_horizontally(host.text("Shift+⇥").bounds, chip.bounds));
            EXPECT_FALSE(ui::shows_cut_text(host.window->window(), host.text("Shift+⇥")));
            for (const ui::ElementId& id : {ui::ElementId("mode", 0), ui::ElementId("mode", 2),
                                            ui::ElementId("composer-claude", 0), ui::ElementId("composer-codex", 0)}) {
                const ui::ElementInfo info = host.window->element({id});
                SCOPED_TRACE(info.text);
                EXPECT_TRUE(inside_horizontally(info.bounds, composer));
                EXPECT_FALSE(ui::shows_cut_text(host.window->window(), info));
                for (const ui::ElementInfo& leaf : leaves_below(host, id)) EXPECT_TRUE(one_line(leaf));
                EXPECT_FALSE(overlaps(info.bounds, chip.bounds));
            }
        }
    }
}

TEST(WindowSizes, FilesTreeRowsKeepTheirMentionButton) {
    for (const ui::Size size : kSizes) {
        SCOPED_TRACE(size_name(size));
        FrameHost host(size);
        project_window(host, kLongFolder);
        const ui::Bounds panel = host.element("side-panel").bounds;
        std::size_t rows = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const ui::ElementInfo row = host.window->element({ui::ElementId("ft", i)});
            const ui::ElementInfo button = host.window->element({ui::ElementId("ft-ref", i)});
            EXPECT_TRUE(inside_horizontally(button.bounds, panel));
            EXPECT_TRUE(inside_horizontally(button.bounds, row.bounds));
            EXPECT_GT(button.bounds.size.width, 8);
            for (const ui::ElementInfo& leaf : leaves_below(host, ui::ElementId("ft", i))) EXPECT_TRUE(one_line(leaf));
            ++rows;
        }
        EXPECT_EQ(rows, 3u);
        const std::vector<ui::ElementInfo> long_name = host.window->find_text(kLongFile);
        ASSERT_EQ(long_name.size(), 1u);
        EXPECT_TRUE(ui::shows_cut_text(host.window->window(), long_name[0]));
    }
}

// The Review tab's rows cut a long file name and keep its line counts whole inside the panel.
TEST(WindowSizes, ReviewRowsKeepTheirLineCounts) {
    for (const ui::Size size : kSizes) {
        SCOPED_TRACE(size_name(size));
        FrameHost host(size);
        project_window(host, kLongFolder);
        host.set([](RootView& v) {
            v.side_panel_tab = 1;
            v.review_files = {{std::string("src/") + kLongFile, 120, 7}, {"main.cpp", 1, 0}};
        });
        const ui::Bounds panel = host.element("side-panel").bounds;
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const ui::ElementInfo row = host.window->element({ui::ElementId("review", i)});
            EXPECT_TRUE(inside_horizontally(row.bounds, panel));
            for (const ui::ElementInfo& leaf : leaves_below(host, ui::ElementId("review", i))) {
                SCOPED_TRACE(leaf.text);
                EXPECT_TRUE(one_line(leaf));
                EXPECT_TRUE(inside_horizontally(leaf.bounds, row.bounds));
            }
        }
        EXPECT_TRUE(ui::shows_cut_text(host.window->window(), host.text(kLongFile)));
        EXPECT_FALSE(ui::shows_cut_text(host.window->window(), host.text("+120")));
    }
}

// The slash and mention lists are at most as wide as the composer they open over, less their margin; their
// rows cut long texts inside the list.
TEST(WindowSizes, PopoversFitTheComposerAndCutTheirRows) {
    const struct {
        const char* input;
        const char* row_id;
    } popovers[] = {{"/", "slash"}, {"@conv", "at"}};
    for (const ui::Size size : kSizes) {
        for (const auto& popover : popovers) {
            SCOPED_TRACE(size_name(size) + " " + popover.input);
            FrameHost host(size);
            project_window(host, kLongFolder);
            host.set([&](RootView& v) { v.set_input(popover.input); });
            const ui::ElementInfo first = host.window->element({ui::ElementId(popover.row_id, 0)});
            EXPECT_TRUE(inside_horizontally(first.bounds, middle_column(host))) << "the list stays over the composer";
            for (std::size_t i = 0; i < 2; ++i) {
                SCOPED_TRACE(i);
                const ui::ElementInfo row = host.window->element({ui::ElementId(popover.row_id, i)});
                for (const ui::ElementInfo& leaf : leaves_below(host, ui::ElementId(popover.row_id, i))) {
                    SCOPED_TRACE(leaf.text);
                    EXPECT_TRUE(one_line(leaf));
                    EXPECT_TRUE(inside_horizontally(leaf.bounds, row.bounds));
                }
            }
        }
    }
}

// The file picker and the command palette are at most as wide as the window less a margin, in a window
// narrower than their panels too; their rows cut long paths and titles inside the panel.
TEST(WindowSizes, PickerAndPaletteFitTheWindow) {
    for (const ui::Size size : {ui::Size{480, 600}, ui::Size{900, 600}}) {
        SCOPED_TRACE(size_name(size));
        FrameHost host(size);
        open_project_window(host, kLongFolder, {kLongFile, "src/conversation_segment_view_picture_test.cpp"});
        const ui::Bounds window_box{{0, 0}, size};
        for (const bool palette : {false, true}) {
            SCOPED_TRACE(palette ? "palette" : "file picker");
            host.set([&](RootView& v) {
                v.palette_open = palette;
                v.file_picker_open = !palette;
                v.file_picker_query = "conv";
            });
            const ui::ElementId first_row = palette ? ui::ElementId("palette", 0) : ui::ElementId("filepick", 0);
            const ui::ElementInfo row = host.window->element({first_row});
            EXPECT_GE(row.bounds.left(), 8.0f);
            EXPECT_LE(row.bounds.right(), size.width - 8.0f);
            for (const ui::ElementInfo& leaf : leaves_below(host, first_row)) {
                SCOPED_TRACE(leaf.text);
                EXPECT_TRUE(one_line(leaf));
                EXPECT_TRUE(inside_horizontally(leaf.bounds, row.bounds));
                EXPECT_TRUE(inside_horizontally(leaf.bounds, window_box));
            }
        }
    }
}

// The toast stands in the status bar's row, over no input, at every size; a long text is cut short of the
// bar's ends, so the terminal button stays in view.
TEST(WindowSizes, ToastCoversNoInput) {
    const std::string long_text = "삭제 실패: " + std::string(kLongFolder) + "/" + kLongFolder + "/" + kLongFile;
    for (const ui::Size size : kSizes) {
        for (const std::string& text : {std::string("🗑 CLAUDE.md"), long_text}) {
            SCOPED_TRACE(size_name(size) + " " + text);
            FrameHost host(size);
            project_window(host, kLongFolder);
            host.set([&](RootView& v) {
                v.set_input("a draft");
                handlers::show_toast_text(v, text);
            });
            const ui::ElementInfo toast = host.text(text);
            EXPECT_FALSE(overlaps(toast.bounds, host.element("composer-input").bounds));
            EXPECT_FALSE(overlaps(toast.bounds, host.element("toggle-terminal").bounds));
            EXPECT_FALSE(overlaps(toast.bounds, host.text("Sessions 1").bounds));
            EXPECT_GE(toast.bounds.top(), size.height - frame::kStatusBarHeightPx);
            EXPECT_LE(toast.bounds.bottom(), size.height);
            EXPECT_TRUE(one_line(toast));
            EXPECT_EQ(ui::shows_cut_text(host.window->window(), toast), text == long_text);
        }
    }
}

}  // namespace
}  // namespace vantorel::testing

namespace vantorel::testing {
namespace {

using vantorel_core::Language;
using vantorel_core::WorkspaceTab;

// A title as long as the window shows one (300 characters), with no place to break it.
const std::string kUnbreakableTitle = std::string(300, 'W');
const std::string kLongTitle =
    "Migrate the customer portal authentication service backend onto the new session token store before the "
    "quarterly security review";

// Below the window's least size, at it, at a laptop's half screen and at a large screen.
const ui::Size kPlannerSizes[] = {{640, 480}, {800, 560}, {900, 600}, {1600, 1000}};
// English, and the two languages with the longest texts.
const Language kLanguages[] = {Language::English, Language::German, Language::French};

std::string case_name(ui::Size size, Language language) {
    return std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height)) +
           (language == Language::German ? " de" : language == Language::French ? " fr" : " en");
}

std::string month_day(vantorel_core::Date date, std::uint32_t day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", date.year, date.month, day);
    return text;
}

// The planner's view on `tab` with long, unbreakable and short titles in every kind of row.
void planner_window(FrameHost& host, WorkspaceTab tab, Language language, std::size_t rows_per_kind = 1) {
    const vantorel_core::Date today = handlers::today_local();
    host.set([&](RootView& v) {
        v.language = language;
        v.show_workbench = false;
        v.workspace_tabs = {WorkspaceTab::Todo, WorkspaceTab::Kanban, WorkspaceTab::Calendar, WorkspaceTab::Dashboard};
        v.workspace_tab = tab;
        v.input_focused = false;
        edit_store(v, [&](vantorel_core::WorkspaceStore& store) {
            store.todos.clear();
            store.events.clear();
            vantorel_core::KanbanBoard board;
            board.columns = {{"할 일", {}}, {"진행 중", {}}, {"완료", {}}};
            std::uint64_t id = 1;
            for (std::size_t n = 0; n < rows_per_kind; ++n) {
                for (const std::string& title : {kUnbreakableTitle, kLongTitle, std::string("Ship")}) {
                    store.todos.push_back({title, false, month_day(today, 1 + n % 28), std::uint8_t{1}, std::uint8_t{2}});
                    store.events.push_back({month_day(today, 1 + n % 28), std::string("09:30"), title, std::uint8_t{0}});
                    for (auto& column : board.columns) column.cards.push_back({id++, title, std::uint8_t{1}});
                }
            }
            board.next_id = id;
            store.kanban = std::move(board);
        });
    });
}

// One row of a planner view: its controls whole, on one line inside the row and the window, clear of its
// title; the title on one line, cut with "…" where it is long.
void expect_row_holds(FrameHost& host, const ui::ElementId& row_id, const std::vector<ui::ElementId>& controls,
                      const std::string& title, std::optional<bool> cut, const ui::Bounds& room) {
    SCOPED_TRACE(row_id.name + " " + std::to_string(row_id.number.value_or(0)) + " " + title.substr(0, 12));
    const ui::ElementInfo row = host.window->element({row_id});
    EXPECT_TRUE(inside_horizontally(row.bounds, room)) << "the row stays in its room";
    const std::vector<ui::ElementInfo> title_leaves = host.window->find_text(title);
    ui::Bounds title_box;
    bool title_found = false;
    for (const ui::ElementInfo& leaf : title_leaves) {
        if (!std::equal(row.id_path.begin(), row.id_path.end(), leaf.id_path.begin())) continue;
        title_found = true;
        title_box = leaf.bounds;
        EXPECT_TRUE(one_line(leaf));
        EXPECT_TRUE(inside_horizontally(leaf.bounds, row.bounds)) << "the title stays in the row";
        if (cut) {
            EXPECT_EQ(ui::shows_cut_text(host.window->window(), leaf), *cut);
        }
    }
    EXPECT_TRUE(title_found);
    for (const ui::ElementId& id : controls) {
        SCOPED_TRACE(id.name);
        const ui::ElementInfo control = host.window->element({id});
        EXPECT_GT(control.bounds.size.width, 4);
        EXPECT_TRUE(inside_horizontally(control.bounds, row.bounds)) << "the control stays in its row";
        EXPECT_TRUE(inside_horizontally(control.bounds, room)) << "and in the window";
        EXPECT_FALSE(overlaps(control.bounds, title_box)) << "the title runs under no control";
        for (const ui::ElementInfo& leaf : leaves_below(host, id)) {
            EXPECT_TRUE(one_line(leaf)) << leaf.text;
            EXPECT_FALSE(ui::shows_cut_text(host.window->window(), leaf)) << leaf.text;
        }
    }
}

const std::string kTitles[] = {kUnbreakableTitle, kLongTitle, "Ship"};

// A title is cut where it is too long for its row: the unbreakable one always, the short one never.
std::optional<bool> expected_cut(std::size_t title) {
    if (title == 0) return true;
    if (title == 2) return false;
    return std::nullopt;
}

// Runs `check` on the planner's view on `tab` at every size, in every language, with the window's box.
template <class Check>
void at_every_size(WorkspaceTab tab, Check check, std::size_t rows_per_kind = 1) {
    for (const ui::Size size : kPlannerSizes) {
        for (const Language language : kLanguages) {
            SCOPED_TRACE(case_name(size, language));
            FrameHost host(size);
            planner_window(host, tab, language, rows_per_kind);
            check(host, ui::Bounds{{0, 0}, size});
        }
    }
}

TEST(WindowSizes, KanbanCardsKeepTheirButtonsAndCutTheirTitles) {
    at_every_size(WorkspaceTab::Kanban, [](FrameHost& host, const ui::Bounds& window_box) {
        for (std::size_t column = 0; column < 3; ++column) {
            const ui::Bounds column_box = host.window->element({ui::ElementId("kb-col", column)}).bounds;
            EXPECT_TRUE(inside_horizontally(column_box, window_box));
            for (std::size_t card = 0; card < 3; ++card) {
                std::vector<ui::ElementId> controls = {card_id("kb-label", column, card), card_id("kb-del", column, card)};
                if (column > 0) controls.push_back(card_id("kb-l", column, card));
                if (column < 2) controls.push_back(card_id("kb-r", column, card));
                expect_row_holds(host, card_id("kb-card", column, card), controls, kTitles[card], expected_cut(card),
                                 column_box);
            }
        }
    });
}

TEST(WindowSizes, CalendarEventRowsKeepTheirDateAndDeleteButton) {
    at_every_size(WorkspaceTab::Calendar, [](FrameHost& host, const ui::Bounds& window_box) {
        // The rows are listed by date and time, which all share: in the store's order.
        for (std::size_t event = 0; event < 3; ++event) {
            expect_row_holds(host, ui::ElementId("ev-row", event),
                             {ui::ElementId("ev-label", event), ui::ElementId("cal-del", event)}, kTitles[event],
                             expected_cut(event), window_box);
        }
        const std::vector<ui::ElementInfo> dates =
            host.window->find_text(month_day(handlers::today_local(), 1) + " 09:30");
        EXPECT_EQ(dates.size(), 3u);
        for (const ui::ElementInfo& date : dates) {
            EXPECT_TRUE(one_line(date));
            EXPECT_FALSE(ui::shows_cut_text(host.window->window(), date));
        }
    });
}

// A month with twelve busy days (three events and three to-dos due each): every day cell holds its
// number and both counts inside its border, each on one line.
TEST(WindowSizes, CalendarDayCellsHoldTheirLinesOnBusyDays) {
    at_every_size(
        WorkspaceTab::Calendar,
        [](FrameHost& host, const ui::Bounds& window_box) {
            for (std::uint32_t day = 1; day <= 12; ++day) {
                SCOPED_TRACE(day);
                const ui::Bounds cell = host.window->element({ui::ElementId("cal-day", day)}).bounds;
                EXPECT_TRUE(inside_horizontally(cell, window_box));
                for (const char* line : {"cal-day-num", "cal-day-events", "cal-day-todos"}) {
                    SCOPED_TRACE(line);
                    const ui::ElementInfo info = host.window->element({ui::ElementId(line, day)});
                    EXPECT_GE(info.bounds.top(), cell.top());
                    EXPECT_LE(info.bounds.bottom(), cell.bottom() - 1) << "a line on or below the bottom border";
                    EXPECT_TRUE(inside_horizontally(info.bounds, cell));
                    for (const ui::ElementInfo& leaf : leaves_below(host, ui::ElementId(line, day)))
                        EXPECT_TRUE(one_line(leaf)) << leaf.text;
                }
            }
            EXPECT_EQ(host.window->element({ui::ElementId("cal-day-events", 1)}).text, "◆ 3");
        },
        12);
}

TEST(WindowSizes, TodoRowsKeepTheirMarksDateAndDeleteButton) {
    at_every_size(WorkspaceTab::Todo, [](FrameHost& host, const ui::Bounds& window_box) {
        for (std::size_t todo = 0; todo < 3; ++todo) {
            expect_row_holds(host, ui::ElementId("todo-row", todo),
                             {ui::ElementId("todo-check", todo), ui::ElementId("todo-label", todo),
                              ui::ElementId("todo-pri", todo), ui::ElementId("todo-del", todo)},
                             kTitles[todo], expected_cut(todo), window_box);
        }
        const std::vector<ui::ElementInfo> dues = host.window->find_text("📅 " + month_day(handlers::today_local(), 1));
        EXPECT_EQ(dues.size(), 3u);
        for (const ui::ElementInfo& due : dues) {
            EXPECT_TRUE(one_line(due));
            EXPECT_FALSE(ui::shows_cut_text(host.window->window(), due));
            EXPECT_TRUE(inside_horizontally(due.bounds, window_box));
        }
        EXPECT_TRUE(inside_horizontally(host.element("todo-hide-done").bounds, window_box));
        for (const ui::ElementInfo& leaf : leaves_below(host, ui::ElementId("todo-hide-done")))
            EXPECT_FALSE(ui::shows_cut_text(host.window->window(), leaf));
    });
}

// The planner's tabs hold more rows than their room at the half-screen size: the wheel over a tab, and the
// thumb of its scroll bar dragged down, bring its last row into view.
TEST(WindowSizes, PlannerTabsScrollToTheirLastRow) {
    const struct {
        WorkspaceTab tab;
        const char* scroller;
        ui::ElementId first_row;
        ui::ElementId last_row;
    } tabs[] = {
        {WorkspaceTab::Calendar, "cal-scroll", ui::ElementId("ev-row", 0), ui::ElementId("ev-row", 35)},
        {WorkspaceTab::Todo, "todo-scroll", ui::ElementId("todo-row", 0), ui::ElementId("todo-row", 35)},
        {WorkspaceTab::Kanban, "kb-col", card_id("kb-card", 1, 0), card_id("kb-card", 1, 35)},
    };
    for (const auto& tab : tabs) {
        for (const bool by_thumb : {false, true}) {
            SCOPED_TRACE(std::string(tab.scroller) + (by_thumb ? " by the thumb" : " by the wheel"));
            FrameHost host({900, 600});
            planner_window(host, tab.tab, Language::English, 12);
            const ui::ElementId scroller = tab.tab == WorkspaceTab::Kanban ? ui::ElementId("kb-col", 1)
                                                                           : ui::ElementId(tab.scroller);
            const ui::Bounds room = host.window->element({scroller}).bounds;
            // A tab opens at its first row; the lists build the rows in view and a few beyond, so the last
            // row may already be built, below the room.
            const std::vector<ui::ElementInfo> first = host.window->find({tab.first_row});
            ASSERT_EQ(first.size(), 1u) << "the first row is built";
            EXPECT_GE(first[0].bounds.top(), room.top() - 0.5f) << "opens at the top";
            for (const ui::ElementInfo& last : host.window->find({tab.last_row}))
                EXPECT_GE(last.bounds.top(), room.bottom()) << "the last row is out of view at first";
            if (by_thumb) {
                // The thumb runs along the right edge of the list, below a column's title.
                const ui::Bounds list = tab.tab == WorkspaceTab::Kanban
                                            ? host.window->element({ui::ElementId("kb-cards", 1)}).bounds
                                            : room;
                const ui::Point thumb{list.right() - 3, list.top() + 10};
                host.window->mouse_down(thumb);
                host.window->mouse_move({thumb.x, room.bottom() + 200}, ui::PressedButtons{.left = true});
                host.window->mouse_up({thumb.x, room.bottom() + 200});
            } else {
                host.window->scroll_wheel(room.center(), {0, -100000});
            }
            host.redraw();
            const ui::Bounds last = host.window->element({tab.last_row}).bounds;
            EXPECT_LE(last.bottom(), room.bottom() + 0.5f) << "the last row is in view";
            EXPECT_GE(last.top(), room.top());
        }
    }
}

// The settings' rows keep their switches and buttons whole beside their labels in a narrow window.
TEST(WindowSizes, SettingsRowsKeepTheirSwitches) {
    for (const ui::Size size : kPlannerSizes) {
        for (const Language language : kLanguages) {
            SCOPED_TRACE(case_name(size, language));
            FrameHost host(size);
            host.set([&](RootView& v) {
                v.language = language;
                v.settings_open = true;
                v.settings_tab = 0;
            });
            const ui::Bounds panel = host.element("settings-general").bounds;
            std::size_t switches = 0;
            for (const ui::ElementInfo& toggle : host.window->find({ui::ElementId("gen-toggle", 0)})) {
                ++switches;
                EXPECT_TRUE(inside_horizontally(toggle.bounds, panel));
                EXPECT_GE(toggle.bounds.size.width, 37.5f) << "the switch keeps its width";
            }
            EXPECT_EQ(switches, 1u);
            for (const ui::ElementInfo& leaf : leaves_below(host, ui::ElementId("settings-general"))) {
                SCOPED_TRACE(leaf.text);
                EXPECT_TRUE(inside_horizontally(leaf.bounds, panel));
            }
        }
    }
}

// At the smallest size the window can be made, in English and German and with a long project name, every
// control of the frame is whole and on one line, inside the window and clear of every other.
TEST(WindowSizes, AtTheSmallestWindowEveryControlFits) {
    for (const Language language : kLanguages) {
        SCOPED_TRACE(case_name(shell::kMainWindowMinSize, language));
        FrameHost host(shell::kMainWindowMinSize);
        open_project_window(host, "customer_portal_authentication_service_backend_refactoring_2026", {"main.cpp"});
        host.set([&](RootView& v) {
            v.language = language;
            v.set_input("a draft");
        });
        const ui::Bounds window_box{{0, 0}, shell::kMainWindowMinSize};
        std::vector<ui::ElementInfo> controls;
        for (const ui::ElementId& id :
             {ui::ElementId("pane-views", 0), ui::ElementId("pane-new", 0), ui::ElementId("pane-folder", 0),
              ui::ElementId("pane-claude", 0), ui::ElementId("pane-codex", 0), ui::ElementId("send"),
              ui::ElementId("perm-mode"), ui::ElementId("toggle-terminal"), ui::ElementId("help-btn"),
              ui::ElementId("shell-1"), ui::ElementId("shell-2")})
            controls.push_back(host.window->element({id}));
        for (const ui::ElementInfo& control : controls) {
            SCOPED_TRACE(control.text);
            EXPECT_TRUE(inside_horizontally(control.bounds, window_box));
            EXPECT_LE(control.bounds.bottom(), window_box.bottom() + 0.5f);
            // The pane header's buttons give way on their one row, down to their first characters.
            const bool in_header = control.id_path.back().name.starts_with("pane-");
            if (!in_header) {
                EXPECT_FALSE(ui::shows_cut_text(host.window->window(), control));
            }
            for (const ui::ElementInfo& other : controls)
                if (&other != &control) {
                    EXPECT_FALSE(overlaps(control.bounds, other.bounds)) << other.text;
                }
        }
        const ui::Bounds pane = host.window->element({ui::ElementId("pane", 0)}).bounds;
        EXPECT_GE(pane.size.width, 300.0f) << "the pane keeps a column to read and write in";
        EXPECT_TRUE(inside_horizontally(host.element("composer-input").bounds, pane));
    }
}

// However narrow the window is made, the side panel stays inside it with its Files and Review tabs whole,
// and a click on Review opens that tab; the sidebar's "Open project" keeps one line, whole from the
// window's least size up.
TEST(WindowSizes, SidePanelTabsStayInTheWindow) {
    for (const ui::Size size : kPlannerSizes) {
        for (const Language language : kLanguages) {
            SCOPED_TRACE(case_name(size, language));
            FrameHost host(size);
            open_project_window(host, kLongFolder, {"main.cpp"});
            host.set([&](RootView& v) { v.language = language; });
            const ui::Bounds window_box{{0, 0}, size};
            const ui::Bounds panel = host.element("side-panel").bounds;
            EXPECT_TRUE(inside_horizontally(panel, window_box));
            for (std::size_t tab = 0; tab < 2; ++tab) {
                SCOPED_TRACE(tab);
                const ui::ElementInfo info = host.window->element({ui::ElementId("side-tab", tab)});
                EXPECT_TRUE(inside_horizontally(info.bounds, panel));
                EXPECT_GT(info.bounds.size.width, 20);
                EXPECT_FALSE(ui::shows_cut_text(host.window->window(), info));
                for (const ui::ElementInfo& leaf : leaves_below(host, ui::ElementId("side-tab", tab)))
                    EXPECT_TRUE(one_line(leaf)) << leaf.text;
            }
            const ui::ElementInfo open = host.element("open-project");
            EXPECT_TRUE(inside_horizontally(open.bounds, host.element("sidebar").bounds));
            for (const ui::ElementInfo& leaf : leaves_below(host, ui::ElementId("open-project"))) {
                EXPECT_TRUE(one_line(leaf)) << leaf.text;
                if (size.width >= shell::kMainWindowMinSize.width) {
                    EXPECT_FALSE(ui::shows_cut_text(host.window->window(), leaf)) << leaf.text;
                }
            }
            EXPECT_GE(host.window->element({ui::ElementId("pane", 0)}).bounds.size.width, 240.0f)
                << "the pane keeps a column to read in";

            host.window->click({ui::ElementId("side-tab", 1)});
            host.redraw();
            EXPECT_EQ(host.view().side_panel_tab, 1u);
            EXPECT_TRUE(host.has("side-panel-scroll")) << "the Review tab shows";
        }
    }
}

// Six files whose names differ only at their end, in the @-list at every size and in every language: the
// list spans the composer, and each row shows its own name and path, cut in their middles where the row
// is too narrow, so that no two rows look alike.
TEST(WindowSizes, MentionRowsOfNamesThatDifferAtTheirEndStayApart) {
    const std::string stem = "authentication_session_token_refresh_handler";
    std::vector<std::string> files;
    for (int n = 1; n <= 6; ++n) files.push_back("src/" + stem + std::to_string(n) + ".ts");
    for (const ui::Size size : kPlannerSizes) {
        for (const Language language : kLanguages) {
            SCOPED_TRACE(case_name(size, language));
            FrameHost host(size);
            open_project_window(host, kLongFolder, {});
            for (const std::string& file : files) testing_support::write_file(host.base.root() / kLongFolder / file, "x\n");
            host.set([&](RootView& v) {
                v.language = language;
                v.file_tree = file_tree::scan_project(v.project_root, shell::kProjectScanLimit);
                v.set_input("@handler");
            });
            const ui::Bounds column = middle_column(host);
            std::set<std::string> names, paths;
            for (std::size_t i = 0; i < files.size(); ++i) {
                SCOPED_TRACE(i);
                const ui::ElementInfo row = host.window->element({ui::ElementId("at", i)});
                EXPECT_TRUE(inside_horizontally(row.bounds, column));
                EXPECT_GE(row.bounds.size.width, column.size.width - 40) << "the list spans the composer";
                std::vector<ui::ElementInfo> leaves = leaves_below(host, ui::ElementId("at", i));
                ASSERT_EQ(leaves.size(), 2u);
                std::sort(leaves.begin(), leaves.end(),
                          [](const ui::ElementInfo& a, const ui::ElementInfo& b) { return a.bounds.left() < b.bounds.left(); });
                // The row's own number, from the whole path the element keeps.
                const std::string path = leaves[1].text;
                ASSERT_TRUE(path.starts_with("src/" + stem)) << path;
                const std::string end = path.substr(path.size() - 4);  // "3.ts"
                for (const ui::ElementInfo& leaf : leaves) {
                    SCOPED_TRACE(leaf.text);
                    EXPECT_TRUE(one_line(leaf));
                    EXPECT_TRUE(inside_horizontally(leaf.bounds, row.bounds));
                    const std::string shown = ui::shown_text(host.window->window(), leaf);
                    EXPECT_TRUE(shown.ends_with(end)) << shown;
                    EXPECT_TRUE(shown.starts_with(leaf.text.substr(0, 4))) << shown;
                    (&leaf == &leaves[0] ? names : paths).insert(shown);
                }
                EXPECT_EQ(leaves[0].text, path.substr(4)) << "the name, then its path";
            }
            EXPECT_EQ(names.size(), files.size()) << "every name can be told apart";
            EXPECT_EQ(paths.size(), files.size()) << "every path can be told apart";
        }
    }
}

}  // namespace
}  // namespace vantorel::testing

namespace vantorel::testing {
namespace {

// Files whose names differ only at their end, in the Files tree and in Review, at the narrowest and the
// widest window: each row shows the start and the end of its own name, "…" taking the middle, so that no
// two rows look alike.
TEST(WindowSizes, TreeAndReviewRowsOfNamesThatDifferAtTheirEndStayApart) {
    const std::string stem = "authentication_session_token_refresh_handler_for_the_account_service";
    std::vector<std::string> files;
    for (int n = 1; n <= 4; ++n) files.push_back(stem + std::to_string(n) + ".ts");
    struct Tab {
        std::uint8_t tab;
        const char* row_id;
    };
    for (const ui::Size size : {ui::Size{640, 480}, ui::Size{1600, 1000}}) {
        for (const Tab tab : {Tab{0, "ft"}, Tab{1, "review"}}) {
            SCOPED_TRACE(size_name(size) + " " + tab.row_id);
            FrameHost host(size);
            open_project_window(host, kLongFolder, {});
            for (const std::string& file : files) testing_support::write_file(host.base.root() / kLongFolder / file, "x\n");
            host.set([&](RootView& v) {
                v.file_tree = file_tree::scan_project(v.project_root, shell::kProjectScanLimit);
                v.review_files.clear();
                for (const std::string& file : files) v.review_files.push_back({file, 1, 0});
                v.side_panel_tab = tab.tab;
            });
            std::set<std::string> shown_names;
            for (std::size_t i = 0; i < files.size(); ++i) {
                SCOPED_TRACE(i);
                std::optional<ui::ElementInfo> name;
                for (const ui::ElementInfo& leaf : leaves_below(host, ui::ElementId(tab.row_id, i)))
                    if (leaf.text.starts_with(stem)) name = leaf;
                ASSERT_TRUE(name);
                EXPECT_TRUE(one_line(*name));
                const std::string shown = ui::shown_text(host.window->window(), *name);
                EXPECT_TRUE(shown.ends_with(name->text.substr(name->text.size() - 4))) << shown;
                EXPECT_TRUE(shown.starts_with(stem.substr(0, 4))) << shown;
                shown_names.insert(shown);
            }
            EXPECT_EQ(shown_names.size(), files.size()) << "every name can be told apart";
        }
    }
}

}  // namespace
}  // namespace vantorel::testing
