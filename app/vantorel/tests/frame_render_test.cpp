// The main window's frame drawn by its own render: the prelude, the order of its rows, the navigation bar,
// the main area with the pane grid and the panel strips.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine_test_support.hpp"
#include "frame_host.hpp"
#include "shell/state_writer.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/state/split_layout.hpp"
#include "vantorel_core/store/settings.hpp"

namespace vantorel::testing {
namespace {

namespace ui = platform::ui;
using shell::RootView;
using vantorel_core::SplitLayout;

// The frame's rows by the texts they hold: the navigation bar's product name and the status bar's version.
ui::ElementInfo nav_product(FrameHost& host) { return host.text("Vantorel"); }
// The version is spelled out here and again in the status bar tests, so a new version number has
// to be changed in both.
ui::ElementInfo status_version(FrameHost& host) { return host.text("Vantorel v0.2.85"); }

// The constructor must already have drawn a frame, because the focus and the flag are checked
// before the first call to set.
TEST(FrameRender, FirstFrameTakesTheFocusOnceAndRowsStackTopToBottom) {
    FrameHost host;
    const ui::FocusHandle focus = host.view().focus_handle;
    EXPECT_TRUE(host.window->window().is_focused(focus));
    EXPECT_TRUE(host.view().initial_focus_done);

    // Focus moved elsewhere is not taken back by later frames.
    host.set([](RootView& v) { v.focus_handle = ui::FocusHandle(); });
    // The window's focus goes to a handle the view does not know, and then the view gets its first
    // handle back and is drawn again. A render that claimed the focus whenever its own handle
    // lacked it would take it back here and fail the next check.
    ui::FocusHandle other;
    host.window->window().focus(other);
    host.set([focus](RootView& v) { v.focus_handle = focus; });
    EXPECT_FALSE(host.window->window().is_focused(focus));

    // The window is 900 px high, with a 38 px bar on top and a 24 px bar at the bottom, so the
    // middle runs from 38 to 876. The composer has to end by 876.5, where the half pixel allows
    // for rounding, and the version text has to start below 876.
    const ui::ElementInfo nav = nav_product(host);
    const ui::ElementInfo composer = host.element("composer-input");
    const ui::ElementInfo status = status_version(host);
    EXPECT_LT(nav.bounds.origin.y, 38.0f);
    EXPECT_GT(composer.bounds.origin.y, 38.0f);
    EXPECT_LT(composer.bounds.origin.y + composer.bounds.size.height, 900.0f - 24.0f + 0.5f);
    EXPECT_GT(status.bounds.origin.y, 900.0f - 24.0f);
}

TEST(FrameRender, FontSizeScalesRemsButNotTheBars) {
    // The root text is 0.875 of the font size: 15 gives 13.125 and 20 gives 17.5. Both products
    // are exact in binary, and the status text follows the same way at 0.75, giving 11.25 and 15.
    const struct {
        float font_size;
        float root_text_px;
    } cases[] = {{15.0f, 13.125f}, {20.0f, 17.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font_size);
        FrameHost host;
        host.set([&](RootView& v) { v.font_size = c.font_size; });
        // The product name inherits the root's 0.875 rem; the status bar's texts are 0.75 rem.
        EXPECT_FLOAT_EQ(nav_product(host).font_size, c.root_text_px);
        EXPECT_FLOAT_EQ(status_version(host).font_size, c.font_size * 0.75f);
        const ui::ElementInfo help = host.element("help-btn");
        // The same 22 px is expected at both font sizes, which is what shows that the button is
        // sized in pixels and not in rems.
        EXPECT_FLOAT_EQ(help.bounds.size.height, 22.0f);
        // The help button is centred in the 38 px bar, the status text in the 24 px bar at the bottom.
        EXPECT_NEAR(help.bounds.origin.y + 11.0f, 19.0f, 0.5f);
        const ui::ElementInfo version = status_version(host);
        // The bottom bar covers 876 to 900, so its middle is 888. With the half pixel offset and
        // the tolerance of one, a text centre from 887.5 to 889.5 passes.
        EXPECT_NEAR(version.bounds.origin.y + version.bounds.size.height / 2, 900.0f - 12.0f + 0.5f, 1.0f);
    }
}

TEST(FrameRender, WarmUpCountdownStopsAtZero) {
    handlers::testing::RootHost host;  // draws nothing: the render runs only when the test calls it
    std::vector<int> seen;
    for (int frame = 0; frame < 5; ++frame) {
        seen.push_back(host.with_view([&](RootView& v, ui::Context<RootView>& cx) {
            (void)v.render(host.window->window(), cx);
            // The braces refuse a narrowing conversion, so this stops compiling if the counter's
            // type no longer fits in an int.
            return int{v.warmup_frames};
        }));
    }
    // The value is read after each render, so the first entry is already one step down. The fifth
    // render repeats the 0, which catches a counter that goes below zero or wraps round.
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 0, 0}));
}

TEST(NavBar, SegmentsShowTheModeAndAClickSavesIt) {
    FrameHost host;
    // The first segment is clicked twice in a row on purpose: a click on the segment that is
    // already selected must keep the mode and leave the right value in the settings.
    const struct {
        const char* id;
        bool workbench;
        const char* saved;
    } clicks[] = {{"shell-1", false, "workspace"}, {"shell-1", false, "workspace"}, {"shell-2", true, "workbench"}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.id);
        // With the file gone, the value read back below cannot be left over from the previous
        // click. A file that does not exist yet is no error for this call, it just returns false.
        std::filesystem::remove(host.base.settings_file());
        host.click(c.id);
        host.window->mouse_move({700, 450});  // off the segment, so its hover style does not show
        EXPECT_EQ(host.view().show_workbench, c.workbench);
        // Saving finishes in the background, so the file is read only once the pending saves are
        // done. A timeout ends the test here, since the checks after it would read a file that may
        // not be written yet.
        ASSERT_TRUE(shell::wait_for_pending_saves(std::chrono::seconds(20)));
        EXPECT_EQ(vantorel_core::settings_load(host.base.settings_file()).active_shell, c.saved);
        const ui::ElementInfo selected = host.element(c.workbench ? "shell-2" : "shell-1");
        const ui::ElementInfo other = host.element(c.workbench ? "shell-1" : "shell-2");
        // The test stops here if there is no background, because the next line dereferences the
        // optional. The unselected segment is expected to have no background at all rather than a
        // different one.
        ASSERT_TRUE(selected.background.has_value());
        EXPECT_TRUE(is_theme(*selected.background, 4));
        EXPECT_TRUE(is_theme(selected.text_color, 6));
        EXPECT_FALSE(other.background.has_value());
        EXPECT_TRUE(is_theme(other.text_color, 8));
    }
    // The planner view takes the main area in Workspace mode: no composer there.
    host.click("shell-1");
    EXPECT_FALSE(host.has("composer-input"));
    // A closed left panel and an open terminal would normally bring up the strip and the terminal
    // output. Neither may appear while the planner has the main area, whatever these fields say.
    host.set([](RootView& v) {
        v.left_panel_open = false;
        v.terminal_open = true;
    });
    EXPECT_FALSE(host.has("expand-left"));
    EXPECT_FALSE(host.has("term-output"));
}

TEST(NavBar, TheHelpButtonOpensHelp) {
    FrameHost host;
    host.click("help-btn");
    EXPECT_TRUE(host.view().help_open);
    // The flag alone would not prove that anything was drawn, so the dialog's close button is
    // looked up as well.
    EXPECT_TRUE(host.has("help-close"));
}

// Every label that names a window shortcut reads the key it is bound to now: the built-in one, then the
// user's own after a rebinding.
TEST(ShortcutLabels, EveryLabelFollowsTheCurrentBinding) {
    using vantorel_core::KeyBinding;
    using vantorel_core::ShortcutAction;
    struct Case {
        const char* name;
        ShortcutAction action;
        // The three flags after the key are Ctrl, Alt and Shift, in that order: {"9", true, true,
        // false} reads Ctrl+Alt+9. The key is stored in lower case and shown in upper case, so "w"
        // with Ctrl and Shift reads Ctrl+Shift+W.
        KeyBinding rebound;
        std::string before, after;  // a text the frame shows
    } cases[] = {
        {"workspace segment", ShortcutAction::Workspace, KeyBinding{"9", true, true, false}, "Ctrl+1 Workspace",
         "Ctrl+Alt+9 Workspace"},
        {"workbench segment", ShortcutAction::Workbench, KeyBinding{"w", true, false, true}, "Ctrl+2 Workbench",
         "Ctrl+Shift+W Workbench"},
        {"sidebar header", ShortcutAction::LeftPanel, KeyBinding{"l", true, false, true}, "(Ctrl+B)",
         "(Ctrl+Shift+L)"},
        {"side panel header", ShortcutAction::RightPanel, KeyBinding{"r", true, true, false}, "(Ctrl+Alt+B)",
         "(Ctrl+Alt+R)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case starts from the built-in bindings again, so a rebinding cannot
        // carry over into the next "before" text.
        FrameHost host;
        // Two of the labels are in the panel headers, so both panels are opened before the texts
        // are looked up.
        host.set([](RootView& v) {
            v.left_panel_open = true;
            v.side_panel_open = true;
        });
        EXPECT_TRUE(host.shows_text(c.before));
        host.set([&](RootView& v) { v.key_bindings[c.action] = c.rebound; });
        EXPECT_TRUE(host.shows_text(c.after));
        // The old text must be gone from the whole frame. A second label still showing the former
        // key would fail here even though the new text is present.
        EXPECT_FALSE(host.shows_text(c.before));
    }
}

TEST(MainArea, PanelsAndTheirStrips) {
    FrameHost host;
    // The cases cover all four combinations, and a strip is expected exactly when its panel is
    // closed. The last case has to stay the one with both closed, because the position checks
    // after the loop use the state it leaves.
    const struct {
        bool left_open, side_open;
        bool left_strip, right_strip;
    } cases[] = {{true, true, false, false}, {false, true, true, false}, {true, false, false, true}, {false, false, true, true}};
    for (const auto& c : cases) {
        host.set([&](RootView& v) {
            v.left_panel_open = c.left_open;
            v.side_panel_open = c.side_open;
        });
        EXPECT_EQ(host.has("expand-left"), c.left_strip);
        EXPECT_EQ(host.has("expand-right"), c.right_strip);
    }
    // Both strips: the left one on the left edge, the right one on the right edge, 28 px wide each.
    const ui::ElementInfo left = host.element("expand-left");
    const ui::ElementInfo right = host.element("expand-right");
    EXPECT_LT(left.bounds.origin.x, 28.0f);
    // In a window 1440 px wide the right strip starts at 1412, so the button has to lie beyond
    // that.
    EXPECT_GT(right.bounds.origin.x, 1440.0f - 28.0f);
    host.click("expand-right");
    EXPECT_TRUE(host.view().side_panel_open);
    EXPECT_FALSE(host.view().left_panel_open);
    ASSERT_TRUE(shell::wait_for_pending_saves(std::chrono::seconds(20)));
    // The left panel was closed by writing the field, not by a click, yet the settings saved after
    // the click on the right strip must show it closed too.
    const vantorel_core::Settings saved = vantorel_core::settings_load(host.base.settings_file());
    EXPECT_TRUE(saved.side_panel_open);
    EXPECT_FALSE(saved.left_panel_open);
}

// The strip beside a closed panel shows the keys that toggle it now: the default ones, or the user's own.
TEST(MainArea, TheStripsShowTheCurrentBindings) {
    using vantorel_core::KeyBinding;
    using vantorel_core::ShortcutAction;
    FrameHost host;
    host.set([](RootView& v) {
        v.left_panel_open = false;
        v.side_panel_open = false;
    });
    // The element's text is its key names run together with no plus sign, unlike the panel
    // headers: Ctrl+B reads "CtrlB" here.
    EXPECT_EQ(host.element("strip-keys-left").text, "CtrlB");
    host.set([](RootView& v) {
        v.key_bindings[ShortcutAction::LeftPanel] = KeyBinding{"l", true, false, true};
        v.key_bindings[ShortcutAction::RightPanel] = KeyBinding{"r", true, true, false};
    });
    EXPECT_EQ(host.element("strip-keys-left").text, "CtrlShiftL");
    EXPECT_EQ(host.element("strip-keys-right").text, "CtrlAltR");
}

// An expected pane rectangle, measured from the top left corner of the pane area and not from the
// window.
struct PaneBox {
    float x, y, w, h;
};

TEST(PaneGrid, SlotsOfEveryLayoutAt1440x900) {
    FrameHost host;
    // With both side panels closed the centre column spans the width between the two strips.
    host.set([](RootView& v) {
        v.left_panel_open = false;
        v.side_panel_open = false;
    });
    // With a single pane, slot 0 fills the whole pane area, so its bounds give the origin and size
    // from which the boxes of the other layouts are worked out.
    const ui::ElementInfo first = [&] {
        host.set([](RootView& v) { v.set_split_layout(SplitLayout::Single); v.ensure_pane_slots(); });
        return host.window->element({ui::ElementId("pane", 0)});
    }();
    const float x0 = first.bounds.origin.x, y0 = first.bounds.origin.y;
    const float W = first.bounds.size.width, H = first.bounds.size.height;
    // Panes are 1 px apart, so two share the width less 1 and three share it less 2. A width of
    // 1202 gives columns of 400 starting at 0, 401 and 802, and the last one ends at 1202.
    const float hw = (W - 1) / 2, hh = (H - 1) / 2, tw = (W - 2) / 3;
    const struct {
        SplitLayout layout;
        // The boxes are listed in slot order, which matters for LeftStackRight: slots 0 and 1 are
        // stacked on the left and slot 2 takes the full height on the right.
        std::vector<PaneBox> boxes;
    } cases[] = {
        {SplitLayout::LeftRight, {{0, 0, hw, H}, {hw + 1, 0, hw, H}}},
        {SplitLayout::TopBottom, {{0, 0, W, hh}, {0, hh + 1, W, hh}}},
        {SplitLayout::Quad, {{0, 0, hw, hh}, {hw + 1, 0, hw, hh}, {0, hh + 1, hw, hh}, {hw + 1, hh + 1, hw, hh}}},
        {SplitLayout::LeftStackRight, {{0, 0, hw, hh}, {0, hh + 1, hw, hh}, {hw + 1, 0, hw, H}}},
        {SplitLayout::ThreeColumn, {{0, 0, tw, H}, {tw + 1, 0, tw, H}, {2 * tw + 2, 0, tw, H}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout.name()));
        host.set([&](RootView& v) {
            v.set_split_layout(c.layout);
            v.ensure_pane_slots();
        });
        // All four slots are checked for every layout, so panes left from an earlier case are
        // noticed. After LeftRight, for example, slots 2 and 3 must not be found.
        for (std::size_t slot = 0; slot < 4; ++slot) {
            const auto found = host.window->find({ui::ElementId("pane", slot)});
            if (slot >= c.boxes.size()) {
                EXPECT_TRUE(found.empty()) << "slot " << slot << " is not part of the layout";
                continue;
            }
            // Exactly one match is required before the first one is read, otherwise an absent pane
            // would mean indexing an empty list.
            ASSERT_EQ(found.size(), 1u) << "slot " << slot;
            const ui::Bounds b = found[0].bounds;
            const PaneBox& e = c.boxes[slot];
            EXPECT_NEAR(b.origin.x - x0, e.x, 1.0f) << "slot " << slot;
            EXPECT_NEAR(b.origin.y - y0, e.y, 1.0f) << "slot " << slot;
            EXPECT_NEAR(b.size.width, e.w, 1.0f) << "slot " << slot;
            EXPECT_NEAR(b.size.height, e.h, 1.0f) << "slot " << slot;
        }
    }
}

TEST(PaneGrid, AnOpenFileBuildsNoPaneAndTheChooserStillSwitches) {
    FrameHost host;
    host.set([](RootView& v) {
        v.set_split_layout(SplitLayout::Quad);
        v.ensure_pane_slots();
        // An empty document is enough to count as an open file, so the test needs nothing on disk.
        v.open_file = vantorel_core::EditorDoc{};
    });
    for (std::size_t slot = 0; slot < 4; ++slot) EXPECT_TRUE(host.window->find({ui::ElementId("pane", slot)}).empty());
    for (std::size_t layout = 0; layout < 6; ++layout) EXPECT_EQ(host.window->find({ui::ElementId("split", layout)}).size(), 1u);
    // Chooser buttons are numbered by layout, and number 1 is LeftRight. The choice is stored
    // although no pane is on screen, and once the file is closed the grid follows it: slot 1 is
    // there and slot 2, left from Quad, is not.
    host.window->click({ui::ElementId("split", 1)});
    EXPECT_EQ(host.view().split_layout, SplitLayout::LeftRight);
    host.set([](RootView& v) { v.open_file.reset(); });
    EXPECT_EQ(host.window->find({ui::ElementId("pane", 1)}).size(), 1u);
    EXPECT_TRUE(host.window->find({ui::ElementId("pane", 2)}).empty());
}

}  // namespace
}  // namespace vantorel::testing

namespace vantorel::testing {
namespace {

TEST(SignInCover, HidesTheFrameFromThePointerWhileLaterLayersStillWork) {
    FrameHost host;
    // Both positions are taken while the buttons can still be reached. The later clicks go to
    // these points, so they land on whatever is on top there.
    const ui::Point help = host.window->center_of({ui::ElementId("help-btn")});
    const ui::Point terminal = host.window->center_of({ui::ElementId("toggle-terminal")});
    host.set([](RootView& v) { v.signed_in = false; });
    EXPECT_TRUE(host.has("login-btn"));
    host.window->click(help);
    host.window->click(terminal);
    EXPECT_FALSE(host.view().help_open);
    EXPECT_FALSE(host.view().terminal_open);
    // A prompt drawn after the cover lies above it and answers clicks.
    host.set([](RootView& v) { v.cli_install_prompt = 1; });
    host.click("cli-install-no");
    // The prompt shows for 0 as well as for 1, as the modal layer test relies on, and 2 is the
    // value that closes it.
    EXPECT_EQ(host.view().cli_install_prompt, 2);
    // Signed in again, the frame answers the pointer.
    host.set([](RootView& v) { v.signed_in = true; });
    host.window->click(help);
    EXPECT_TRUE(host.view().help_open);
}

TEST(ModalLayers, AClickOnTheScrimLeavesTheLayerOpen) {
    FrameHost host;
    const struct {
        const char* name;
        // A plain function pointer is enough because none of the lambdas below captures anything.
        void (*open)(RootView&);
        const char* control;
    } layers[] = {
        {"install prompt", [](RootView& v) { v.cli_install_prompt = 0; }, "cli-install-yes"},
        {"login prompt", [](RootView& v) { v.cli_login_needed = 1; }, "cli-login-yes"},
        {"pairing dialog", [](RootView& v) { v.pair_dialog_open = true; }, "pair-close"},
        {"pane hint", [](RootView& v) { v.pane_hint_visible = true; }, "pane-hint-ok"},
        {"help", [](RootView& v) { v.help_open = true; }, "help-close"},
        {"views dialog", [](RootView& v) { v.views_dialog_open = true; }, "ws-views-close"},
    };
    for (const auto& layer : layers) {
        SCOPED_TRACE(layer.name);
        // Every layer is closed first and only then the one under test is opened. In the other
        // order the reset would close it again, and without the reset the layers of earlier cases
        // would stay up.
        host.set([&](RootView& v) {
            v.cli_install_prompt = 2;
            v.cli_login_needed = shell::kNoLoginNeeded;
            v.pair_dialog_open = v.pane_hint_visible = v.help_open = v.views_dialog_open = false;
            layer.open(v);
        });
        // One point is at the left edge and the other in the bottom right corner, within the
        // status bar's row. Both lie outside the card, which spans 490 to 950 across.
        host.window->click(ui::Point{20, 450});
        host.window->click(ui::Point{1420, 880});
        EXPECT_TRUE(host.has(layer.control));
        // The card is 460 px wide and centred.
        const ui::ElementInfo control = host.element(layer.control);
        EXPECT_GT(control.bounds.origin.x, 720.0f - 230.0f);
        EXPECT_LT(control.bounds.origin.x + control.bounds.size.width, 720.0f + 230.0f);
    }
}

}  // namespace
}  // namespace vantorel::testing

namespace vantorel::testing {
namespace {

TEST(PaneGrid, QuadWithTwoFoldersBuildsThePlaceholdersOfTheOthers) {
    FrameHost host;
    host.set([&](RootView& v) {
        v.set_split_layout(SplitLayout::Quad);
        // The slots have to exist before the folders are assigned, since the lines below index the
        // list up to 3.
        v.ensure_pane_slots();
        // The same folder is used twice, so two panes on one project must both be built.
        v.pane_roots[0] = host.base.project().string();
        v.pane_roots[1] = host.base.project().string();
        v.pane_roots[2].reset();
        v.pane_roots[3].reset();
    });
    for (std::size_t slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(host.window->find({ui::ElementId("pane", slot)}).size(), 1u) << slot;
        // Each slot has its pane, but only slots 2 and 3, which have no folder, offer the button
        // to open one.
        EXPECT_EQ(host.window->find({ui::ElementId("open-folder", slot)}).size(), slot < 2 ? 0u : 1u) << slot;
    }
}

TEST(MainArea, ThePaneAreaShrinksToNothingBeforeTheComposerAndTerminal) {
    // Declared before the host so that the shell is set before the terminal opens. Locals are
    // destroyed in reverse order, so it also outlives the host.
    testing_support::ScopedEnv shell("SHELL", "/bin/sh");
    // At 420 px instead of the usual 900 there is no room for the pane, the composer and the
    // terminal together, which forces the pane area to give way.
    FrameHost host({1440, 420});
    host.set([](RootView& v) { v.terminal_open = true; });
    const ui::ElementInfo pane = host.window->element({ui::ElementId("pane", 0)});
    // Nothing is left of the pane but its own 2 px border, top and bottom.
    EXPECT_LE(pane.bounds.size.height, 4.0f);
    // The composer and the terminal keep their places above the status bar.
    EXPECT_TRUE(host.has("composer-input"));
    EXPECT_TRUE(host.has("term-output"));
    EXPECT_GT(host.element("term-output").bounds.origin.y, host.element("composer-input").bounds.origin.y);
}

}  // namespace
}  // namespace vantorel::testing
