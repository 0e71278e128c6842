// The window's overlays in their frame order, drawn by the window's own render over a scanned project: the
// file picker above the command palette while the palette takes the keys, the settings panel above both,
// and the sign-in cover above all three, taking the pointer from everything beneath it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "account_client/token_store.hpp"
#include "dialogs_layers_host.hpp"
#include "file_tree/file_tree.hpp"
#include "frame_host.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/state/palette.hpp"
#include "widget_test_support.hpp"

namespace vantorel::testing {
namespace {

namespace ui = platform::ui;
using shell::RootView;

// The frame host over a small project that the window's scan has read.
struct OverlayHost : FrameHost {
    OverlayHost() {
        using testing_support::write_file;
        write_file(base.project() / "README.md", "# readme\n");
        write_file(base.project() / "src/ui/view.rs", "fn view() {}\n");
        write_file(base.project() / "src/ui/viewport.rs", "fn viewport() {}\n");
        write_file(base.project() / "docs/overview.md", "overview\n");
        set([&](RootView& v) {
            v.show_workbench = true;
            v.project_root = base.project().string();
            v.file_tree = file_tree::scan_project(v.project_root, shell::kProjectScanLimit);
        });
    }
    void press(const std::string& keystroke) { window->key_down(keystroke); }
    void type(const std::string& text) { type_into(*window, text); }
    void only(bool palette, bool picker, bool settings) {
        set([&](RootView& v) {
            v.palette_open = palette;
            v.file_picker_open = picker;
            v.settings_open = settings;
        });
    }
    // The pixels inside `bounds`, row by row.
    std::vector<std::uint32_t> region(ui::Bounds bounds) {
        const ui::Pixmap pixels = window->pixels();
        std::vector<std::uint32_t> out;
        const int x0 = static_cast<int>(bounds.origin.x) + 2, y0 = static_cast<int>(bounds.origin.y) + 2;
        const int x1 = static_cast<int>(bounds.origin.x + bounds.size.width) - 2;
        const int y1 = static_cast<int>(bounds.origin.y + bounds.size.height) - 2;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) out.push_back(pixel_at(pixels, x, y));
        return out;
    }
};

TEST(FrameOverlays, PickerPaintsAboveThePaletteWhileThePaletteTakesTheKeys) {
    OverlayHost host;
    host.press("ctrl-p");
    host.type("view");
    ASSERT_TRUE(host.view().file_picker_open);
    ASSERT_TRUE(host.has("filepicker-results"));
    host.press("ctrl-shift-p");
    ASSERT_TRUE(host.view().palette_open);
    ASSERT_TRUE(host.view().file_picker_open) << "opening the palette leaves the picker open";

    // Keys and text go to the palette, the topmost layer in the key order.
    host.type("se");
    host.press("backspace");
    host.window->compose_text("세", ui::Utf16Range{1, 1});
    host.window->type_text("세");
    EXPECT_EQ(host.view().palette_query, "s세");
    EXPECT_EQ(host.view().file_picker_query, "view");
    host.press("down");
    EXPECT_EQ(host.view().file_picker_selection, 0u) << "the picker's selection does not move";

    // The picker's card lies above the palette: its results look as they do with the picker alone, and
    // not as the palette's card at the same place does.
    const ui::Bounds results = host.element("filepicker-results").bounds;
    ASSERT_GT(results.size.height, 20.0f);
    const std::vector<std::uint32_t> both = host.region(results);
    host.only(false, true, false);
    EXPECT_EQ(host.region(results), both);
    host.only(true, false, false);
    EXPECT_NE(host.region(results), both);

    // The settings panel lies above both.
    host.only(true, true, true);
    ASSERT_TRUE(host.has("settings-panel"));
    const ui::Bounds panel = host.element("settings-panel").bounds;
    const std::vector<std::uint32_t> all = host.region(panel);
    host.only(false, false, true);
    EXPECT_EQ(host.region(panel), all);
    host.only(true, true, false);
    EXPECT_NE(host.region(panel), all);
}

TEST(FrameOverlays, TheSignInCoverHidesAnOpenSettingsPanelUntilSignedIn) {
    OverlayHost host;
    host.set([](RootView& v) {
        v.settings_open = true;
        v.settings_tab = 3;
    });
    ASSERT_TRUE(host.has("settings-panel"));
    const ui::Bounds panel = host.element("settings-panel").bounds;
    const std::vector<std::uint32_t> shown = host.region(panel);

    // Signed out, the window shows only the sign-in screen.
    host.set([](RootView& v) {
        v.settings_open = false;
        v.signed_in = false;
    });
    const std::vector<std::uint32_t> cover = host.region(panel);
    EXPECT_NE(cover, shown);
    host.set([](RootView& v) { v.settings_open = true; });
    EXPECT_TRUE(host.has("login-btn"));
    EXPECT_EQ(host.region(panel), cover) << "nothing of the settings panel shows through the cover";

    // Signed in again, the panel is back, still open.
    host.set([](RootView& v) { v.signed_in = true; });
    EXPECT_TRUE(host.view().settings_open);
    EXPECT_FALSE(host.has("login-btn"));
    EXPECT_EQ(host.region(panel), shown);

    // Signing out from the panel brings the cover in the next frame, above the panel that stays open.
    host.with_view([](RootView& v, ui::Context<RootView>&) {
        ASSERT_TRUE(account_client::save_account(
            v.account, account_client::Stored{"h.e30.s", "refresh", account_client::kNeverExpires, "u1"}));
    });
    host.redraw();
    ASSERT_TRUE(host.has("logout"));
    host.click("logout");
    EXPECT_FALSE(host.view().signed_in);
    EXPECT_TRUE(host.view().settings_open);
    EXPECT_TRUE(host.has("login-btn"));
    EXPECT_EQ(host.region(panel), cover);
}

TEST(FrameOverlays, ClicksOnTheCoverReachNothingBeneathWhileItsButtonWorks) {
    const struct {
        const char* name;
        const char* beneath;  // the control under the cover
        bool settings_open;
        bool (*changed)(const RootView&);
    } cases[] = {
        {"help button", "help-btn", false, [](const RootView& v) { return v.help_open; }},
        {"sidebar pairing button", "open-pair", false, [](const RootView& v) { return v.pair_dialog_open; }},
        {"settings close button", "settings-close", true, [](const RootView& v) { return !v.settings_open; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayHost host;
        host.set([&](RootView& v) {
            v.left_panel_open = true;
            v.settings_open = c.settings_open;
        });
        ASSERT_TRUE(host.has(c.beneath));
        const ui::Point at = host.window->center_of({ui::ElementId(c.beneath)});
        host.set([](RootView& v) { v.signed_in = false; });
        host.window->click(at);
        EXPECT_FALSE(c.changed(host.view()));
        EXPECT_FALSE(host.view().signed_in);

        // The card's own button starts the sign-in (here it fails at once: the account service is off).
        const int threads = host.base.calls().threads_started;
        host.click("login-btn");
        host.window->run_until_idle();
        EXPECT_EQ(host.base.calls().threads_started, threads + 1);
        EXPECT_TRUE(host.has("login-message"));
    }
}

// The rows an overlay shows, top to bottom, and which of them carries the highlight.
struct ShownRows {
    std::size_t count = 0;
    std::optional<std::size_t> highlighted;  // position from the top
};
ShownRows shown_rows(OverlayHost& host, const char* row_id, std::size_t ids) {
    std::vector<std::pair<float, bool>> rows;
    for (std::size_t i = 0; i < ids; ++i)
        for (const ui::ElementInfo& row : host.window->find({ui::ElementId(row_id, i)}))
            rows.emplace_back(row.bounds.top(), is_theme(row.border_color, 14));
    std::sort(rows.begin(), rows.end());
    ShownRows shown;
    shown.count = rows.size();
    for (std::size_t p = 0; p < rows.size(); ++p)
        if (rows[p].second) {
            EXPECT_FALSE(shown.highlighted) << "one highlighted row at most";
            shown.highlighted = p;
        }
    return shown;
}

TEST(FrameOverlays, AStoredSelectionPastTheListHighlightsTheLastRowAndEnterOnNoMatchKeepsTheLayer) {
    const struct {
        const char* name;
        const char* shortcut;
        const char* query;
        const char* row_id;
        std::size_t ids;
        bool (*open)(const RootView&);
        std::size_t& (*selection)(RootView&);
    } overlays[] = {
        {"palette", "ctrl-shift-p", "세션", "palette", vantorel_core::kPaletteCommands.size(),
         [](const RootView& v) { return v.palette_open; },
         [](RootView& v) -> std::size_t& { return v.palette_selection; }},
        {"file picker", "ctrl-p", "view", "filepick", 30, [](const RootView& v) { return v.file_picker_open; },
         [](RootView& v) -> std::size_t& { return v.file_picker_selection; }},
    };
    for (const auto& o : overlays) {
        SCOPED_TRACE(o.name);
        OverlayHost host;
        host.press(o.shortcut);
        host.type(o.query);
        ASSERT_TRUE(o.open(host.view()));
        const ShownRows before = shown_rows(host, o.row_id, o.ids);
        ASSERT_GE(before.count, 2u);
        EXPECT_EQ(before.highlighted, std::optional<std::size_t>(0));

        host.set([&](RootView& v) { o.selection(v) = 99; });
        const ShownRows clamped = shown_rows(host, o.row_id, o.ids);
        EXPECT_EQ(clamped.count, before.count);
        EXPECT_EQ(clamped.highlighted, std::optional<std::size_t>(before.count - 1));
        EXPECT_EQ(host.with_view([&](RootView& v, ui::Context<RootView>&) { return o.selection(v); }), 99u) << "drawing leaves the stored selection alone";

        // Nothing matched: Enter runs or opens nothing and the layer stays.
        host.set([&](RootView& v) { o.selection(v) = 0; });
        host.type("qqqzzz");
        EXPECT_EQ(shown_rows(host, o.row_id, o.ids).count, 0u);
        host.press("enter");
        EXPECT_TRUE(o.open(host.view()));
        EXPECT_FALSE(host.view().open_file);
    }
}

}  // namespace
}  // namespace vantorel::testing

namespace vantorel::testing {
namespace {

// The in-view search bar has a row of its own at the top of the timeline: scrolled to the top, the first
// message starts below the bar instead of under it.
TEST(SearchBar, TheFirstMessageStartsBelowTheBar) {
    FrameHost host;
    host.set([&](RootView& v) {
        v.ensure_pane_slots();
        v.pane_roots.assign(1, host.base.root().string());
        for (int i = 0; i < 40; ++i) v.messages.push_back({vantorel_core::ChatRole::User, "a word to find"});
        v.search_open = true;
        v.search_in_terminal = false;
        v.search_query = "word";
    });
    host.window->scroll_wheel(host.window->center_of({ui::ElementId("chat-timeline")}), {0, 100000});
    host.window->run_until_idle();
    host.redraw();
    const ui::ElementInfo bar = host.element("search-bar");
    const ui::ElementInfo first = host.window->element({ui::ElementId("timeline-item", 0)});
    ASSERT_GT(bar.bounds.size.height, 0.0f);
    ASSERT_GT(first.bounds.size.height, 0.0f);
    EXPECT_GE(first.bounds.top(), bar.bounds.bottom());
}

}  // namespace
}  // namespace vantorel::testing
