// The themed builders: the modal backdrop, the navigation buttons, the copy button and the split diff cell,
// drawn in a root view's window and driven by pointer.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frame/frame_steps.hpp"
#include "frame/main_area.hpp"
#include "handlers/set_nav_mode.hpp"
#include "root_view_host.hpp"
#include "style/theme_color.hpp"
#include "timeline/segment_view.hpp"
#include "vantorel_core/store/settings.hpp"
#include "vantorel_core/store/window_store.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "widget_test_support.hpp"
#include "widgets/copy_button.hpp"
#include "widgets/diff_split_cell.hpp"
#include "widgets/modal_backdrop.hpp"
#include "widgets/nav_button.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::frame::theme_color;
using vantorel::shell::NavMode;
using vantorel::shell::RootView;
using vantorel::testing::change;
using vantorel::testing::RootViewHost;
using Log = std::vector<std::string>;

// --- Modal backdrop -----------------------------------------------------------------------------------------

// A window whose content closes the dialog on any click and reacts to hover and the wheel, with the dialog
// over it while `open` holds.
struct BackdropScene {
    // Read at each render, so clearing it takes the dialog out at the next frame. The content's
    // click handler clears it too, which makes a click that leaks through the scrim show in the
    // state as well as in the log.
    bool open = true;
    // Handlers append in the order they run, so one click on a nested element leaves the inner
    // entry before the outer one.
    Log log;

    // The returned callback holds a pointer to this scene, so the scene has to stay in place for
    // as long as the window may draw or deliver events.
    RootViewHost::ViewRender render() {
        return [this](RootView&, ui::Context<RootView>&, ui::Window&) {
            // The content is the parent of both the square and the dialog, so a click in either
            // one bubbles up to its handler unless something on the way stops it.
            ui::Div content = ui::div()
                                  .id("content")
                                  .relative_position()
                                  .size_full()
                                  .on_click([this](const ui::ClickEvent&, ui::Window&) {
                                      log.push_back("content click");
                                      open = false;
                                  })
                                  .child(ui::div()
                                             .id("behind")
                                             .size(ui::px(120))
                                             .hover({.background = ui::rgb(0xff0000)})
                                             .on_click([this](const ui::ClickEvent&, ui::Window&) {
                                                 log.push_back("behind click");
                                             })
                                             .on_scroll_wheel([this](const ui::ScrollWheelEvent&, ui::Window&) {
                                                 log.push_back("behind wheel");
                                             }));
            if (open) {
                // The builder is moved into child() and the result assigned back, because the
                // dialog joins a value built in an earlier statement. It comes after the square
                // among the children, which puts it over the square.
                content = std::move(content).child(vantorel::dialogs::modal_backdrop(
                    ui::div()
                        .id("dialog-body")
                        .flex()
                        .flex_col()
                        .p(ui::rems(1.25f))
                        .child(ui::text("Dialog"))
                        .child(ui::div().id("dialog-ok").child(ui::text("OK")).on_click(
                            [this](const ui::ClickEvent&, ui::Window& window) {
                                log.push_back("ok");
                                // Ends the click at the button. The content's handler sits on an
                                // ancestor, and would log a second entry and close the dialog if
                                // the event got that far.
                                window.stop_propagation();
                            }))));
            }
            return content;
        };
    }
};

// The first half works by absence: the probes must leave the log empty. The last part repeats the
// click on the square without the dialog, which proves that the point does record a click when
// nothing covers it.
TEST(ModalBackdrop, NothingUnderItTakesThePointerAndAClickOnTheScrimKeepsTheDialog) {
    RootViewHost host;
    BackdropScene scene;
    auto shown = host.show_first(scene.render());
    auto& w = *shown.window;

    // Kept as a plain coordinate because the same spot is clicked twice, first with the scrim over
    // it and later without it.
    const ui::Point behind = w.center_of({"behind"});
    w.hover({"behind"});
    // Red is the square's hover background and it sets no other, so any different reading,
    // including none, means the hover did not reach it.
    EXPECT_NE(w.element({"behind"}).background, std::optional<ui::Color>(ui::rgb(0xff0000)))
        << "hovered through the scrim";
    w.click(behind);
    w.scroll_wheel(behind, {0, 40});
    w.click(ui::Point{890, 590});  // the scrim, far from the panel
    // The streamed front() is evaluated only when the expectation fails, which is exactly when the
    // log has an entry, so it is not called on an empty vector.
    EXPECT_TRUE(scene.log.empty()) << scene.log.front();
    EXPECT_TRUE(scene.open);
    EXPECT_EQ(w.find({"dialog-body"}).size(), 1u);

    w.click({"dialog-ok"});
    EXPECT_EQ(scene.log, Log{"ok"}) << "the dialog's own controls take clicks";

    // Once the dialog is gone, the same points reach the content again: the scrim was what stopped them.
    scene.open = false;
    // `open` belongs to the scene and not to the view, so setting it tells the window nothing. The
    // empty change prompts a new render, and the wait lets that frame finish before the click.
    change(shown.view, [](RootView&) {});
    w.run_until_idle();
    w.click(behind);
    // The square logs before its parent because the click bubbles outwards. The extra parentheses
    // keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(scene.log, (Log{"ok", "behind click", "content click"}));
}

// The body's padding is in rems while the expected width is in pixels, so a panel sized in rems,
// or one that adds the padding to its width, would miss 460 at some of these sizes.
TEST(ModalBackdrop, ThePanelStays460PxWideAndCentredAtEveryFontSize) {
    for (float font_size : {11.0f, 15.0f, 24.0f}) {
        RootViewHost host;
        BackdropScene scene;
        auto shown = host.show_first(scene.render());
        // Set after the window has been shown, so the panel must keep its width through a change
        // of font size and not just in the first layout.
        change(shown.view, [&](RootView& v) { v.font_size = font_size; });
        shown.window->run_until_idle();

        const ui::ElementInfo body = shown.window->element({"dialog-body"});
        EXPECT_EQ(body.bounds.size.width, 460.0f) << "font size " << font_size;
        // The window is 900 by 600, so its centre is 450, 300 and a 460 px panel runs from 220 to
        // 680. The height follows the text and may be odd, hence the half pixel of tolerance.
        EXPECT_NEAR(body.bounds.center().x, 450.0f, 0.5f) << "font size " << font_size;
        EXPECT_NEAR(body.bounds.center().y, 300.0f, 0.5f) << "font size " << font_size;
    }
}

// --- Navigation button ------------------------------------------------------------------------------------

ui::Div two_nav_buttons(RootView& view, ui::Context<RootView>& cx) {
    // Read from the view at each render and handed to both buttons, so a click that changes the
    // view's mode moves the highlight with the next frame.
    const NavMode current = vantorel::handlers::nav_mode(view);
    // items_start lets each button keep its natural width; a flex column would otherwise stretch
    // both across the window.
    return ui::div()
        .flex()
        .flex_col()
        .items_start()
        .child(vantorel::dialogs::nav_button(current, NavMode::Workspace, "shell-1", "Ctrl+1 Workspace",
                                                     vantorel::frame::nav_mode_click(cx, NavMode::Workspace)))
        .child(vantorel::dialogs::nav_button(current, NavMode::Workbench, "shell-2", "Ctrl+2 Workbench",
                                                     vantorel::frame::nav_mode_click(cx, NavMode::Workbench)));
}

TEST(NavButton, TheCurrentModesButtonIsHighlightedAndTheOtherOnlyOnHover) {
    struct Case {
        bool show_workbench;
        const char* active;
        const char* inactive;
    };
    // Both directions are tried, so a highlight fixed to one button would fail: with
    // show_workbench true shell-2 must be the active one, with false shell-1.
    for (const Case& c : {Case{true, "shell-2", "shell-1"}, Case{false, "shell-1", "shell-2"}}) {
        RootViewHost host;
        auto shown = host.show_first([](RootView& v, ui::Context<RootView>& cx, ui::Window&) {
            return two_nav_buttons(v, cx);
        });
        change(shown.view, [&](RootView& v) { v.show_workbench = c.show_workbench; });
        auto& w = *shown.window;
        // Parks the pointer in the far corner of the window, away from both buttons, so that the
        // colours read next are those at rest.
        w.mouse_move({899, 599});
        w.run_until_idle();

        const ui::ElementInfo active = w.element({c.active});
        EXPECT_EQ(active.background, theme_color(4)) << c.active;
        EXPECT_EQ(active.text_color, theme_color(6)) << c.active;
        const ui::ElementInfo inactive = w.element({c.inactive});
        EXPECT_FALSE(inactive.background.has_value()) << c.inactive;
        EXPECT_EQ(inactive.text_color, theme_color(8)) << c.inactive;

        w.hover({c.inactive});
        EXPECT_EQ(w.element({c.inactive}).background, theme_color(5)) << c.inactive << " hovered";
        w.hover({c.active});
        // Hover wins over the highlight: the active button goes from colour 4 to colour 5, the
        // same colour the inactive one takes from having no background.
        EXPECT_EQ(w.element({c.active}).background, theme_color(5)) << c.active << " hovered";
    }
}

TEST(NavButton, AClickStoresTheModeAndSavesTheFirstWindowsSettings) {
    RootViewHost host;
    auto shown = host.show_first([](RootView& v, ui::Context<RootView>& cx, ui::Window&) {
        return two_nav_buttons(v, cx);
    });
    auto& w = *shown.window;
    // Taken before the click, since the check below needs a count to compare with; a larger one
    // afterwards means at least one more frame was drawn.
    const std::uint64_t frames = w.window().frame_count();

    w.click({"shell-1"});
    EXPECT_FALSE(shown.view.read().show_workbench);
    // Loaded from the file and not from the view, so this covers the save as well as the change in
    // memory.
    EXPECT_EQ(vantorel_core::settings_load(host.settings_file()).active_shell, "workspace");
    EXPECT_GT(w.window().frame_count(), frames) << "the click asks for a redraw";
    EXPECT_EQ(w.element({"shell-1"}).text_color, theme_color(6)) << "the next frame shows the new mode";

    // The active button stores the same mode and saves again.
    std::filesystem::remove(host.settings_file());
    w.click({"shell-1"});
    EXPECT_EQ(vantorel_core::settings_load(host.settings_file()).active_shell, "workspace");

    w.click({"shell-2"});
    EXPECT_TRUE(shown.view.read().show_workbench);
    EXPECT_EQ(vantorel_core::settings_load(host.settings_file()).active_shell, "workbench");
}

// Compares two files: the window's own record, named after its id, must be written, and the shared
// settings file must not.
TEST(NavButton, ASecondaryWindowWritesOnlyItsLayoutRecord) {
    RootViewHost host;
    auto shown = host.show_new_window([](RootView& v, ui::Context<RootView>& cx, ui::Window&) {
        return two_nav_buttons(v, cx);
    });
    // An assertion that stops the test, because the next line dereferences the optional id to
    // build the file name.
    ASSERT_TRUE(shown.view.read().window_id.has_value());
    const std::filesystem::path record = vantorel_core::windows_dir() / (*shown.view.read().window_id + ".json");
    // Both files are removed before the click, so whatever exists afterwards was written by the
    // click and not while the window was being opened.
    std::filesystem::remove(record);
    std::filesystem::remove(host.settings_file());

    shown.window->click({"shell-1"});
    EXPECT_FALSE(shown.view.read().show_workbench);
    EXPECT_TRUE(std::filesystem::exists(record));
    EXPECT_FALSE(std::filesystem::exists(host.settings_file()));
}

// --- Copy button ------------------------------------------------------------------------------------------

// A conversation block with its copy button, and something else to point at.
RootViewHost::ViewRender block_with_copy_button(std::string text) {
    // The text is captured by value because the callback runs on later renders, long after this
    // function has returned.
    return [text](RootView&, ui::Context<RootView>& cx, ui::Window&) {
        // The block and its button share the group name "code-0-1", which is how hovering the
        // block can reveal a button that is not itself under the pointer. The 20 px gap keeps
        // "elsewhere" clear of the block.
        return ui::div()
            .flex()
            .flex_col()
            .gap(ui::px(20))
            .p(ui::px(20))
            .child(ui::div()
                       .id("block")
                       .group("code-0-1")
                       .relative_position()
                       .w(ui::px(300))
                       .h(ui::px(80))
                       .child(ui::text("fn main() {}"))
                       .child(vantorel::dialogs::copy_button(
                           "code-copy", 100001, "code-0-1", vantorel::conversation::copy_text_click(cx, text))))
            .child(ui::div().id("elsewhere").w(ui::px(300)).h(ui::px(80)));
    };
}

TEST(CopyButton, HiddenUntilItsBlockIsHoveredInTheBlocksTopRightCorner) {
    RootViewHost host;
    auto shown = host.show_first(block_with_copy_button("fn main() {}"));
    auto& w = *shown.window;
    // A path with one element whose id is a name plus a number; both must match the values given
    // to copy_button.
    const std::vector<ui::ElementId> button = {ui::ElementId("code-copy", 100001)};

    w.hover({"elsewhere"});
    ui::ElementInfo rest = w.element(button);
    EXPECT_EQ(rest.opacity, 0.0f);
    EXPECT_EQ(rest.background, theme_color(4));
    EXPECT_EQ(rest.text_color, theme_color(9));
    EXPECT_EQ(rest.text, "📋");
    const ui::ElementInfo block = w.element({"block"});
    EXPECT_EQ(rest.bounds.right(), block.bounds.right());
    EXPECT_EQ(rest.bounds.top(), block.bounds.top());

    // Ten pixels in from the bottom left corner: inside the block but away from the button at the
    // top right, so this tests the group's hover apart from the button's own.
    w.mouse_move({block.bounds.left() + 10, block.bounds.bottom() - 10});
    w.run_until_idle();
    EXPECT_EQ(w.element(button).opacity, 1.0f) << "the block is hovered";
    // Still the resting colour: hovering the block changes the opacity and leaves the background
    // alone.
    EXPECT_EQ(w.element(button).background, theme_color(4));

    w.hover(button);
    const ui::ElementInfo hovered = w.element(button);
    EXPECT_EQ(hovered.opacity, 1.0f);
    EXPECT_EQ(hovered.background, theme_color(5));
    EXPECT_EQ(hovered.text_color, theme_color(7));
}

TEST(CopyButton, AClickCopiesTheTextAndShowsTheCopiedToastFor40Steps) {
    struct Case {
        std::string text;
        vantorel_core::Language language;
    };
    const std::vector<Case> cases = {
        {"fn main() {}\n", vantorel_core::Language::English},
        {"", vantorel_core::Language::English},  // an empty block still copies
        {"표 | 값", vantorel_core::Language::Korean},
    };
    for (const Case& c : cases) {
        RootViewHost host;
        auto shown = host.show_first(block_with_copy_button(c.text));
        // An older toast with 3 frames left is in place, so the click must replace the text and
        // set the counter to 40. Adding to the old count would give 43.
        change(shown.view, [&](RootView& v) {
            v.language = c.language;
            v.toast = "an earlier toast";
            v.toast_frames = 3;
        });
        auto& w = *shown.window;
        w.run_until_idle();
        // A known value that none of the cases copies. For the empty text it separates a clipboard
        // that was set to an empty string from one that was left alone.
        host.backend().fake_services().clipboard = "something else";

        // Clicked at rest, invisible: a hidden button still takes clicks.
        w.click({ui::ElementId("code-copy", 100001)});
        EXPECT_EQ(host.backend().fake_services().clipboard, std::optional<std::string>(c.text)) << c.text;
        EXPECT_EQ(shown.view.read().toast, vantorel_core::i18n_lookup(c.language, "toast.copied")) << c.text;
        EXPECT_EQ(shown.view.read().toast_frames, 40u) << c.text;
    }
}

// --- Diff split cell --------------------------------------------------------------------------------------

TEST(DiffSplitCell, ChangedOrNotWithALineOrNone) {
    // Expected text is the marker, or a space if unchanged, followed by the line, or a space if
    // there is none. An unchanged cell without a line therefore shows two spaces, and a changed
    // one shows the marker and one space.
    struct Case {
        std::optional<std::string> line;
        bool changed;
        std::string text;  // marker and line as shown
        bool background;
    };
    const std::vector<Case> cases = {
        {"let x = 1;", true, "＋let x = 1;", true},
        {std::nullopt, true, "＋ ", true},  // a changed side keeps marker and background without a line
        {"let x = 1;", false, " let x = 1;", false},
        {std::nullopt, false, "  ", false},
    };
    const ui::Color text = theme_color(21), background = theme_color(22);
    for (const Case& c : cases) {
        RootViewHost host;
        auto shown = host.show_first([&](RootView&, ui::Context<RootView>&, ui::Window&) {
            return ui::div().flex().flex_row().w(ui::px(400)).child(
                vantorel::dialogs::diff_split_cell(c.line, c.changed, "＋", text, background).id("cell"));
        });
        const ui::ElementInfo cell = shown.window->element({"cell"});
        const std::string name = (c.line ? *c.line : "no line") + (c.changed ? ", changed" : "");
        EXPECT_EQ(cell.text, c.text) << name;
        // An unchanged cell must have no background at all, which is different from one painted in
        // the row's colour.
        EXPECT_EQ(cell.background, c.background ? std::optional<ui::Color>(background) : std::nullopt) << name;
        EXPECT_EQ(cell.text_color, c.changed ? text : theme_color(8)) << name;
        EXPECT_EQ(cell.bounds.size.width, 400.0f) << name << ": the cell fills its row";
    }
}

// The fixed divider takes 1 px of the 401 and flex_none keeps it from shrinking, which leaves 400
// to halve. The old side's long line must not claim more than its 200 px, nor the empty new side
// less.
TEST(DiffSplitCell, TwoCellsShareTheRowEquallyWhateverTheirLines) {
    RootViewHost host;
    auto shown = host.show_first([](RootView&, ui::Context<RootView>&, ui::Window&) {
        return ui::div()
            .flex()
            .flex_row()
            .w(ui::px(401))
            .child(vantorel::dialogs::diff_split_cell("a much longer line on the old side of the row", true, "−",
                                                      theme_color(16), theme_color(23))
                       .id("old"))
            .child(ui::div().w(ui::px(1)).flex_none().bg(theme_color(11)))
            .child(vantorel::dialogs::diff_split_cell(std::nullopt, false, "＋", theme_color(21), theme_color(22))
                       .id("new"));
    });
    const ui::ElementInfo old_side = shown.window->element({"old"});
    const ui::ElementInfo new_side = shown.window->element({"new"});
    EXPECT_EQ(old_side.bounds.size.width, 200.0f);
    EXPECT_EQ(new_side.bounds.size.width, 200.0f);
    // 200 px of old side plus the 1 px divider, so the two cells neither overlap nor leave a gap.
    EXPECT_EQ(new_side.bounds.left(), 201.0f);
}

}  // namespace
