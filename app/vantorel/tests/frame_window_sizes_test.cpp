// The main window at a laptop's half screen (900 × 600) and at a large screen (1600 × 1000), with real,
// long project and file names: every row keeps its controls inside the window, labels stay on one line
// and are cut with "…", the popovers and the toast stay within their room and cover no input.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "frame/frame_steps.hpp"
#include "engine_test_support.hpp"
#include "frame_host.hpp"
#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "handlers/open_file.hpp"
#include "platform/ui/painted_text.hpp"
#include "project_window.hpp"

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

// The header's buttons keep their size and one line inside the pane; the folder's name takes the room they
// leave and is cut where that is too little. Where even the buttons alone do not fit (the agents' "(install)"
// labels at the half-screen size) they wrap inside the header rather than run past the pane's edge.
TEST(WindowSizes, PaneHeaderButtonsStayWholeAndTheFolderNameIsCut) {
    enum class Cut { Yes, No, Either };
    const struct {
        ui::Size size;
        const char* folder;
        bool agents_installed;
        Cut name_cut;
        bool one_row;  // the buttons fit beside the name on one row
    } cases[] = {
        {{1600, 1000}, "project", true, Cut::No, true},
        {{1600, 1000}, "project", false, Cut::No, true},
        {{1600, 1000}, kLongFolder, true, Cut::No, true},
        {{1600, 1000}, kLongFolder, false, Cut::No, true},
        {{900, 600}, "project", true, Cut::Either, false},
        {{900, 600}, kLongFolder, true, Cut::Yes, false},
        {{900, 600}, kLongFolder, false, Cut::Yes, false},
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
            EXPECT_FALSE(ui::shows_cut_text(host.window->window(), info));
            if (c.one_row) {
                EXPECT_NEAR(info.bounds.top(), name.bounds.top(), 8) << "on the header's one row";
            }
            for (const ui::ElementInfo& leaf : leaves_below(host, ui::ElementId(button, 0)))
                EXPECT_TRUE(one_line(leaf)) << leaf.text;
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
