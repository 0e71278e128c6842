// The split-layout chooser: its six buttons, and what a click on one does to the window's panes.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frame/main_area.hpp"
#include "widgets/split_chooser.hpp"
#include "file_tree/file_tree.hpp"
#include "testing/temp_dir.hpp"
#include "style/theme_color.hpp"
#include "root_view_host.hpp"
#include "vantorel_core/store/settings.hpp"
#include "widget_test_support.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::frame::theme_color;
using vantorel::shell::RootView;
using vantorel::testing::change;
using vantorel::testing::RootViewHost;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;
using vantorel_core::SplitLayout;

RootViewHost::ViewRender chooser() {
    return [](RootView& v, ui::Context<RootView>& cx, ui::Window&) {
        return ui::div().flex().flex_row().justify_end().child(vantorel::dialogs::render_split_chooser(
            v.split_layout, [&cx](auto layout) { return vantorel::frame::split_layout_click(cx, layout); }));
    };
}

// The number in the id is the layout's value, so this finds a button only while the chooser
// numbers its buttons the same way.
ui::ElementId split_button(SplitLayout layout) {
    return ui::ElementId("split", layout.value());
}

// The text is in both messages, so a comparison tells which pane a conversation came from.
std::vector<ChatMessage> conversation(const std::string& text) {
    return {{ChatRole::User, text}, {ChatRole::Assistant, "re: " + text}};
}

// Four panes on four folders, each with its stored conversation and draft, and pane `active` on screen.
void four_panes(RootView& v, std::size_t active) {
    v.set_split_layout(SplitLayout::Quad);
    // Needs the layout set above, and has to run before the loop: the loop writes to the lists by
    // index and does not grow them.
    v.ensure_pane_slots();
    for (std::size_t i = 0; i < 4; ++i) {
        // Slots count from 0 and names from 1: slot 3 is pane 4, with "/work/p4" and "draft 4".
        v.pane_roots[i] = "/work/p" + std::to_string(i + 1);
        v.pane_messages[i] = conversation("pane " + std::to_string(i + 1));
        v.pane_drafts[i] = "draft " + std::to_string(i + 1);
    }
    v.active_pane = active;
    // Differs on purpose from what the active pane has stored, so a test can see whether the
    // screen was written back to its slot.
    v.messages = conversation("on screen");
    v.set_input("typed on screen");
}

TEST(SplitChooser, ListsTheSixLayoutsInOrderWithTheCurrentOneHighlighted) {
    const std::vector<std::string> glyphs = {"▢", "▥", "▤", "▦", "◫", "⦀"};
    for (SplitLayout current : vantorel_core::kAllSplitLayouts) {
        RootViewHost host;
        auto shown = host.show_first(chooser());
        change(shown.view, [&](RootView& v) { v.set_split_layout(current); });
        auto& w = *shown.window;
        // Takes the pointer to the left edge, away from the buttons at the right, so that no hover
        // colour mixes with the colours checked below.
        w.mouse_move({0, 599});
        w.run_until_idle();

        float previous_right = 0;
        for (SplitLayout layout : vantorel_core::kAllSplitLayouts) {
            // With six layouts as the current one and six buttons for each, this runs 36 times.
            const ui::ElementInfo button = w.element({split_button(layout)});
            const std::string name = std::string(current.name()) + " current, button " + std::string(layout.name());
            EXPECT_EQ(button.text, glyphs[layout.value()]) << name;
            // Strictly greater, so buttons that merely touch fail; the first one must start right
            // of 0.
            EXPECT_GT(button.bounds.left(), previous_right) << name << ": in value order, with a gap";
            previous_right = button.bounds.right();
            if (layout == current) {
                EXPECT_EQ(button.background, theme_color(4)) << name;
                EXPECT_EQ(button.text_color, theme_color(6)) << name;
            } else {
                EXPECT_FALSE(button.background.has_value()) << name;
                EXPECT_EQ(button.text_color, theme_color(8)) << name;
            }
        }
        // 900 - 7.5 puts the last button's right edge at 892.5, give or take half a pixel.
        EXPECT_NEAR(previous_right, 900.0f - 0.5f * 15.0f, 0.5f) << "the row ends at the right, after its padding";
        // Comes after the colour checks because it changes a background. When ThreeColumn is
        // itself the current layout, the hover colour 5 must win over the highlight colour 4.
        w.hover({split_button(SplitLayout::ThreeColumn)});
        EXPECT_EQ(w.element({split_button(SplitLayout::ThreeColumn)}).background, theme_color(5));
    }
}

TEST(ChooseSplitLayout, AnActivePaneBeyondTheNewLayoutHandsTheScreenToPaneOne) {
    RootViewHost host;
    auto shown = host.show_first(chooser());
    change(shown.view, [](RootView& v) { four_panes(v, 3); });
    shown.window->run_until_idle();

    // Two panes leave slots 0 and 1. Slot 3 is active and falls outside, so its screen is stored
    // and slot 0 is loaded.
    shown.window->click({split_button(SplitLayout::LeftRight)});
    const RootView& v = shown.view.read();
    EXPECT_EQ(v.split_layout, SplitLayout::LeftRight);
    EXPECT_EQ(v.active_pane, 0u);
    EXPECT_EQ(v.messages, conversation("pane 1"));
    EXPECT_EQ(v.input, "draft 1");
    // An undo entry here would let the user bring pane 4's text back into pane 1's composer.
    EXPECT_TRUE(v.input_undo_stack.empty()) << "the composer text is replaced, not typed";
    EXPECT_EQ(v.pane_messages[3], conversation("on screen")) << "pane 4 keeps what was on screen";
    EXPECT_EQ(v.pane_drafts[3], "typed on screen");
    EXPECT_EQ(shown.window->element({split_button(SplitLayout::LeftRight)}).text_color, theme_color(6))
        << "the next frame highlights the new layout";
}

// The pane that comes on screen brings its own project: the Files tab, the project root and the change list
// are pane 1's, so a click in the tree opens pane 1's file and not the hidden pane's.
TEST(ChooseSplitLayout, ThePaneThatComesOnScreenBringsItsProject) {
    RootViewHost host;
    // Real folders, unlike the "/work" paths of `four_panes`, because the tree is read from disk.
    const std::filesystem::path first = host.root() / "first", fourth = host.root() / "fourth";
    testing_support::write_file(first / "one.txt", "1");
    testing_support::write_file(fourth / "four.txt", "4");
    auto shown = host.show_first(chooser());
    change(shown.view, [&](RootView& v) {
        // Goes first: it writes all four roots, and the two real folders then replace the first
        // and the last.
        four_panes(v, 3);
        v.pane_roots[0] = first.string();
        v.pane_roots[3] = fourth.string();
        // The view starts with pane 4's project loaded, so the checks below fail if the click
        // leaves it in place.
        v.project_root = fourth.string();
        v.file_tree = file_tree::scan_project(v.project_root, vantorel::shell::kProjectScanLimit);
    });
    shown.window->run_until_idle();

    shown.window->click({split_button(SplitLayout::LeftRight)});
    const RootView& v = shown.view.read();
    EXPECT_EQ(v.active_pane, 0u);
    EXPECT_EQ(v.project_root, first.string());
    std::vector<std::string> paths;
    for (const auto& entry : v.file_tree.entries) paths.push_back(entry.path);
    // Compares the whole list, so a leftover "four.txt" fails too.
    EXPECT_EQ(paths, std::vector<std::string>{"one.txt"});
}

TEST(ChooseSplitLayout, AnActivePaneWithinTheNewLayoutStaysOnScreen) {
    RootViewHost host;
    auto shown = host.show_first(chooser());
    change(shown.view, [](RootView& v) { four_panes(v, 1); });
    shown.window->run_until_idle();

    // Slot 1 still exists in a layout of two panes, so nothing is stored or loaded and the screen
    // stays as it was.
    shown.window->click({split_button(SplitLayout::LeftRight)});
    const RootView& v = shown.view.read();
    EXPECT_EQ(v.active_pane, 1u);
    EXPECT_EQ(v.messages, conversation("on screen"));
    EXPECT_EQ(v.input, "typed on screen");
    EXPECT_EQ(v.pane_messages[0], conversation("pane 1"));
}

TEST(ChooseSplitLayout, FewerPanesKeepTheOtherPanesFolders) {
    RootViewHost host;
    auto shown = host.show_first(chooser());
    change(shown.view, [](RootView& v) { four_panes(v, 0); });
    shown.window->run_until_idle();

    // Only slot 0 is on show in between; the roots of slots 1 to 3 must survive until Quad shows
    // them again.
    shown.window->click({split_button(SplitLayout::Single)});
    shown.window->click({split_button(SplitLayout::Quad)});
    const RootView& v = shown.view.read();
    const std::vector<std::optional<std::string>> roots = {"/work/p1", "/work/p2", "/work/p3", "/work/p4"};
    EXPECT_EQ(v.pane_roots, roots);
    EXPECT_EQ(v.split_layout, SplitLayout::Quad);
    // At least four, not exactly: a list may be longer than the layout needs, but a shorter one
    // would be indexed past its end.
    EXPECT_GE(v.pane_drafts.size(), 4u);
    EXPECT_GE(v.pane_busy.size(), 4u) << "every per-pane list reaches the pane count";
}

TEST(ChooseSplitLayout, ThePaneHintRisesOnceAndNeverAfterItWasAcknowledged) {
    // One click, and whether the hint must be up after it.
    struct Step {
        SplitLayout layout;
        bool visible_after;
    };
    // The steps of a case run in one window, so each starts from the hint state the previous one
    // left.
    struct Case {
        std::string name;
        bool acknowledged;
        std::vector<Step> steps;
    };
    // A single pane does not raise the hint, but it does not take down one that is already up
    // either. Once acknowledged, no layout raises it.
    const std::vector<Case> cases = {
        {"first layout of several panes", false, {{SplitLayout::Single, false}, {SplitLayout::Quad, true}}},
        {"back to single keeps it up", false, {{SplitLayout::LeftRight, true}, {SplitLayout::Single, true}}},
        {"acknowledged before", true,
         {{SplitLayout::TopBottom, false}, {SplitLayout::Quad, false}, {SplitLayout::ThreeColumn, false}}},
    };
    for (const Case& c : cases) {
        RootViewHost host;
        auto shown = host.show_first(chooser());
        // This flag records the acknowledgement; `pane_hint_visible` tells whether the hint is up
        // now.
        change(shown.view, [&](RootView& v) { v.pane_nav_hint_shown = c.acknowledged; });
        shown.window->run_until_idle();
        for (const Step& step : c.steps) {
            shown.window->click({split_button(step.layout)});
            EXPECT_EQ(shown.view.read().pane_hint_visible, step.visible_after) << c.name << ", " << step.layout.name();
        }
    }

    // Dismissed while the layout still has several panes: a further change does not raise it again.
    RootViewHost host;
    auto shown = host.show_first(chooser());
    shown.window->click({split_button(SplitLayout::Quad)});
    change(shown.view, [](RootView& v) {
        v.pane_hint_visible = false;
        v.pane_nav_hint_shown = true;
    });
    shown.window->run_until_idle();
    // LeftRight raises the hint in a fresh window, as the second case shows, so only the
    // acknowledgement can hold it back here.
    shown.window->click({split_button(SplitLayout::LeftRight)});
    EXPECT_FALSE(shown.view.read().pane_hint_visible);
}

TEST(ChooseSplitLayout, TheLayoutIsSavedEvenWhenItWasAlreadyCurrent) {
    RootViewHost host;
    auto shown = host.show_first(chooser());
    shown.window->click({split_button(SplitLayout::LeftStackRight)});
    EXPECT_EQ(vantorel_core::settings_load(host.settings_file()).split_layout, "left_stack_right");

    // Without this the file from the first click would satisfy the next check even if the second
    // click saved nothing.
    std::filesystem::remove(host.settings_file());
    // A copy taken before the click, to compare with the value after it.
    const std::size_t active = shown.view.read().active_pane;
    shown.window->click({split_button(SplitLayout::LeftStackRight)});
    EXPECT_EQ(vantorel_core::settings_load(host.settings_file()).split_layout, "left_stack_right");
    EXPECT_EQ(shown.view.read().active_pane, active);
    // This layout has three panes, and choosing it twice must not add slots.
    EXPECT_EQ(shown.view.read().pane_roots.size(), 3u);
}

}  // namespace
