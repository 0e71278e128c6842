// The file picker and the help modal, each compared with a reference picture a person has looked at.
// Set VANTOREL_UPDATE_REFERENCE=1 to write new references (then look at them before checking them in).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "dialogs/file_picker.hpp"
#include "dialogs/help_sections.hpp"
#include "file_tree/file_tree.hpp"
#include "listeners/listener_frame.hpp"
#include "root_view_host.hpp"
#include "style/theme_color.hpp"
#include "testing/reference_picture.hpp"
#include "testing/temp_dir.hpp"
#include "widget_test_support.hpp"
#include "widgets/modal_backdrop.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::shell::RootView;
using vantorel::testing::change;
using vantorel::testing::RootViewHost;
using vantorel::testing::ThemeGuard;

// Puts the picker and the help card into a fixed state in a window of fixed size and compares the
// pixels with a stored picture. Each test sets the dark theme, opens the window, changes the view
// and lets the window settle before it reads anything. An assertion on the content comes before
// the comparison, so a dialog without that content is never compared. The picker searches real
// files, which are written to the host's project first.
void write_notes(const std::filesystem::path& root) {
    testing_support::write_file(root / "README.md", "# readme\n");
    testing_support::write_file(root / "src/ui/view.rs", "fn view() {}\n");
    for (int i = 1; i <= 35; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "docs/notes/%s/note_%02d.md", i % 2 ? "meetings" : "design", i);
        testing_support::write_file(root / name, "note\n");
    }
}

TEST(FilePickerPicture, MatchesTheReferencePicture) {
    ThemeGuard theme;
    vantorel_core::set_theme("dark");
    RootViewHost host;
    write_notes(host.project());
    auto shown = host.show_first(
        [](RootView& v, ui::Context<RootView>& cx, ui::Window&) {
            // The picker is built only while the flag is set; the change below sets it together
            // with the scanned tree.
            return ui::div().size_full().relative_position().when(v.file_picker_open, [&](ui::Div d) {
                return std::move(d).child(vantorel::dialogs::render_file_picker(v, cx));
            });
        },
        {760, 560});
    change(shown.view, [&](RootView& v) {
        v.project_root = host.project().string();
        // Scans the root set on the line above, so the notes have to be on disk by now.
        v.file_tree = file_tree::scan_project(v.project_root, vantorel::shell::kProjectScanLimit);
        v.file_picker_open = true;
        // Ten names hold this text in one piece, note_10 to note_19; note_01, note_21 and note_31
        // hold its characters in order, with a digit between.
        v.file_picker_query = "note_1";
        v.file_picker_selection = 2;
    });
    auto& w = *shown.window;
    w.run_until_idle();
    ASSERT_FALSE(w.find({ui::ElementId("filepick", 11)}).empty()) << "a dozen matches";

    EXPECT_TRUE(testing_support::matches_reference_picture(
        w.pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / "file_picker.png",
        std::filesystem::path(VANTOREL_BINARY_DIR) / "file_picker.actual.png"));
}

TEST(HelpModalPicture, MatchesTheReferencePicture) {
    ThemeGuard theme;
    vantorel_core::set_theme("dark");
    RootViewHost host;
    auto shown = host.show_first(
        [](RootView& v, ui::Context<RootView>& cx, ui::Window&) {
            return ui::div().size_full().relative_position().child(
                vantorel::dialogs::modal_backdrop(vantorel::dialogs::render_help_card(
                    v, vantorel::handlers::listener<ui::ClickEvent>(
                           cx, vantorel::handlers::Redraw::Yes,
                           [](RootView& view, const ui::ClickEvent&, ui::Window&,
                              vantorel::handlers::RootContext&) { view.help_open = false; }))));
        },
        {760, 640});
    change(shown.view, [](RootView& v) {
        v.help_open = true;
        // The card has to show this as Ctrl+Shift+K: the first and last flags are on, the middle
        // one is off, and the key is written in upper case.
        v.key_bindings[vantorel_core::ShortcutAction::Palette] = {"k", true, false, true};
    });
    auto& w = *shown.window;
    w.run_until_idle();
    ASSERT_FALSE(w.find_text("Ctrl+Shift+K").empty());

    EXPECT_TRUE(testing_support::matches_reference_picture(
        w.pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / "help_modal.png",
        std::filesystem::path(VANTOREL_BINARY_DIR) / "help_modal.actual.png"));
}

}  // namespace
